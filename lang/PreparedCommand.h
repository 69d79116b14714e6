// Commands prepared once and run many times.
//
// A script line that WHILE, GOTO or a repeated RUN comes back to is cut into
// statements and words only once (shell/Dispatcher.h). A command whose words
// are known in advance may go further: its preparer looks at the words once
// (expressions parsed, variables found) and returns an object that does what
// the handler would do with those words, with the same output, messages and
// error columns. A preparer returns null for any form it does not take on;
// the handler then runs as usual.
#pragma once
#include <memory>

#include "value/ArgVector.h"

namespace lang {

struct PreparedCommand {
    virtual ~PreparedCommand() = default;
    // Does what the handler does with the words the command was prepared from.
    virtual bool Run(Value& result) = 0;
};

// Called with the statement's words in the shared vector, while the
// dispatcher knows where they stand on the echoed line (so the usual word
// column helpers answer as they would for the handler).
using CommandPreparer = std::unique_ptr<PreparedCommand> (*)(int argc, const ArgVector& argv);

}  // namespace lang
