"""The pytest example of the README runs and passes, as a reader would run it."""
import os
import pathlib
import re
import subprocess
import sys

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def test_the_readme_example_passes(tmp_path):
    text = README.read_text()
    section = text[text.index("## Python: `import vorn`"):]
    example = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    (tmp_path / "test_panel.py").write_text(example)
    result = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "test_panel.py"],
                            cwd=tmp_path, capture_output=True, text=True, timeout=120, env=dict(os.environ))
    assert result.returncode == 0, result.stdout + result.stderr
    assert "3 passed" in result.stdout
