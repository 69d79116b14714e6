// The built-in CHIPDEF document of the 52640. It is part of the program:
// there is no outside copy and no way to load another one. The loader sees it
// line by line, without the line ends.
#include <string>
#include <string_view>
#include <vector>

#include "chipdef/ChipDef.h"

using namespace chipdef;

namespace {

// The text is XML in a raw string literal, so quotes need no escape. The literal ends at the first
// closing parenthesis that is followed by CHIPDEF and a quote, so that sequence must not occur
// inside the document. The XML declaration stands directly behind the opening parenthesis because
// XML allows nothing before it, not even a line break. The declared encoding is US-ASCII, so added
// text must keep to that character set. No line break follows the last tag, which keeps the
// splitting below from producing an empty last line.
constexpr std::string_view kDocument = R"CHIPDEF(<?xml version="1.0" encoding="US-ASCII"?>
<!-- 52640 chip definition. Elements, attributes and value syntax: see the loader, chipdef/ChipDefLoader.cpp. -->
<CHIPDEF VERSION="1" CHECKIN="$Revision: 40 $">
  <PRODUCTS>
    <PRODUCT KEYNAME="52640" PREFIX="KQ9" NAME="52640" SUFFIX="" DESC="Simple LCDC" SPEC="J52K-D-310-00 Revision 0.41"/>
  </PRODUCTS>
  <CATEGORIES>
    <CATEGORY KEYNAME="prodinfo" NAME="Product Information"/>
    <CATEGORY KEYNAME="clock" NAME="Clock Configuration"/>
    <CATEGORY KEYNAME="panel" NAME="Panel Configuration"/>
    <CATEGORY KEYNAME="layer" NAME="Layer Configuration"/>
    <CATEGORY KEYNAME="blt" NAME="BitBLT Engine"/>
    <CATEGORY KEYNAME="gpio" NAME="General Purpose IO Pins"/>
  </CATEGORIES>
  <REGISTERS DEFAULTINDEXWIDTH="2" DEFAULTVALUEWIDTH="4">
    <REGISTER REG="00" LEXNAME="REV_CODE" NAME="Revision Code Register" BITWIDTH="16" ACCESS="ro" CATEGORY="prodinfo" DEFAULT="0000"/>
    <REGISTER REG="02" LEXNAME="PROD_CODE" NAME="Product Code Register" BITWIDTH="16" ACCESS="ro" CATEGORY="prodinfo" DEFAULT="0050"/>
    <REGISTER REG="04" LEXNAME="POWER_SAVE" NAME="Power Save Register" BITWIDTH="16" ACCESS="rw" CATEGORY="prodinfo" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="06" LEXNAME="RESET" NAME="Software Reset Register" BITWIDTH="16" ACCESS="rw" CATEGORY="prodinfo" DEFAULT="0000"/>
    <REGISTER REG="10" LEXNAME="PLL_0" NAME="PLL Setting Register 0" BITWIDTH="16" ACCESS="rw" CATEGORY="clock" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="12" LEXNAME="PLL_1" NAME="PLL Setting Register 1" BITWIDTH="16" ACCESS="rw" CATEGORY="clock" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="14" LEXNAME="PLL_2" NAME="PLL Setting Register 2" BITWIDTH="16" ACCESS="rw" CATEGORY="clock" DEFAULT="0029" SAFETEST="y"/>
    <REGISTER REG="16" LEXNAME="INTCLK" NAME="Internal Clock Configuration Register" BITWIDTH="16" ACCESS="rw" CATEGORY="clock" DEFAULT="0005" SAFETEST="y"/>
    <REGISTER REG="18" LEXNAME="PLL_3" NAME="PLL Setting Hidden Register 0" BITWIDTH="16" ACCESS="rw" CATEGORY="clock" DEFAULT="0408" RESERVED="all"/>
    <REGISTER REG="1A" LEXNAME="PLL_4" NAME="PLL Setting Hidden Register 1" BITWIDTH="16" ACCESS="rw" CATEGORY="clock" DEFAULT="0400" RESERVED="all"/>
    <REGISTER REG="1C" LEXNAME="PLL_5" NAME="PLL Setting Hidden Register 2" BITWIDTH="16" ACCESS="rw" CATEGORY="clock" DEFAULT="1000" RESERVED="all"/>
    <REGISTER REG="20" LEXNAME="PANEL_SET" NAME="Panel Setting Register" BITWIDTH="16" ACCESS="rw" CATEGORY="panel" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="22" LEXNAME="DISP_SET" NAME="Display Setting Register" BITWIDTH="16" ACCESS="rw" CATEGORY="panel" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="24" LEXNAME="HDISP" NAME="Horizontal Display Width Register" BITWIDTH="16" ACCESS="rw" CATEGORY="panel" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="26" LEXNAME="HNDP" NAME="Horizontal Non-Display Period Register" BITWIDTH="16" ACCESS="rw" CATEGORY="panel" DEFAULT="0003" SAFETEST="y"/>
    <REGISTER REG="28" LEXNAME="VDISP" NAME="Vertical Display Height Register" BITWIDTH="16" ACCESS="rw" CATEGORY="panel" DEFAULT="0001" SAFETEST="y"/>
    <REGISTER REG="2A" LEXNAME="VNDP" NAME="Vertical Non-Display Period Register" BITWIDTH="16" ACCESS="rw" CATEGORY="panel" DEFAULT="0002" SAFETEST="y"/>
    <REGISTER REG="2C" LEXNAME="HSW" NAME="HS Pulse Width Register" BITWIDTH="16" ACCESS="rw" CATEGORY="panel" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="2E" LEXNAME="HPS" NAME="HS Pulse Start Position Register" BITWIDTH="16" ACCESS="rw" CATEGORY="panel" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="30" LEXNAME="VSW" NAME="VS Pulse Width Register" BITWIDTH="16" ACCESS="rw" CATEGORY="panel" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="32" LEXNAME="VPS" NAME="VS Pulse Start Position Register" BITWIDTH="16" ACCESS="rw" CATEGORY="panel" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="34" LEXNAME="LINE_COUNT" NAME="TE Line Count Register" BITWIDTH="16" ACCESS="rw" CATEGORY="panel" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="40" LEXNAME="MAIN_SET" NAME="Main Layer Setting Register" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="42" LEXNAME="MAIN_SADDR_0" NAME="Main Layer Start Address Register 0" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="44" LEXNAME="MAIN_SADDR_1" NAME="Main Layer Start Address Register 1" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="46" LEXNAME="MAIN_WIDTH" NAME="Main Layer Width Register" BITWIDTH="16" ACCESS="ro" CATEGORY="layer" DEFAULT="0000"/>
    <REGISTER REG="48" LEXNAME="MAIN_HEIGHT" NAME="Main Layer Height Register" BITWIDTH="16" ACCESS="ro" CATEGORY="layer" DEFAULT="0001"/>
    <REGISTER REG="50" LEXNAME="PIP_SET" NAME="PIP Layer Setting Register" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="52" LEXNAME="PIP_SADDR_0" NAME="PIP Layer Start Address Register 0" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="54" LEXNAME="PIP_SADDR_1" NAME="PIP Layer Start Address Register 1" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="56" LEXNAME="PIP_WIDTH" NAME="PIP Layer Width Register" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="58" LEXNAME="PIP_HEIGHT" NAME="PIP Layer Height Register" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="5A" LEXNAME="PIP_XSTART" NAME="PIP Layer X Start Position Register" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="5C" LEXNAME="PIP_YSTART" NAME="PIP Layer Y Start Position Register" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="60" LEXNAME="PIP_EN" NAME="PIP Enable Register" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="62" LEXNAME="ALPHA" NAME="Alpha Blending Register" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0040" SAFETEST="y"/>
    <REGISTER REG="64" LEXNAME="TRANS" NAME="Transparency Register" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="66" LEXNAME="KEY_0" NAME="Key Color Register 0" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="68" LEXNAME="KEY_1" NAME="Key Color Register 1" BITWIDTH="16" ACCESS="rw" CATEGORY="layer" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="80" LEXNAME="BLT_CTRL_0" NAME="BitBLT Control Register 0" BITWIDTH="16" ACCESS="wo" CATEGORY="blt" DEFAULT="0000"/>
    <REGISTER REG="82" LEXNAME="BLT_CTRL_1" NAME="BitBLT Control Register 1" BITWIDTH="16" ACCESS="rw" CATEGORY="blt" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="84" LEXNAME="BLT_STATUS" NAME="BitBLT Status Register" BITWIDTH="16" ACCESS="ro" CATEGORY="blt" DEFAULT="0000"/>
    <REGISTER REG="86" LEXNAME="BLT_CMD" NAME="BitBLT Command Register" BITWIDTH="16" ACCESS="rw" CATEGORY="blt" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="88" LEXNAME="BLT_SSADDR_0" NAME="BitBLT Source Start Address Register 0" BITWIDTH="16" ACCESS="rw" CATEGORY="blt" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="8A" LEXNAME="BLT_SSADDR_1" NAME="BitBLT Source Start Address Register 1" BITWIDTH="16" ACCESS="rw" CATEGORY="blt" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="8C" LEXNAME="BLT_DSADDR_0" NAME="BitBLT Destination Start Address Register 0" BITWIDTH="16" ACCESS="rw" CATEGORY="blt" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="8E" LEXNAME="BLT_DSADDR_1" NAME="BitBLT Destination Start Address Register 1" BITWIDTH="16" ACCESS="rw" CATEGORY="blt" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="90" LEXNAME="BLT_RECTOFFSET" NAME="BitBLT Rectangle Offset Register" BITWIDTH="16" ACCESS="rw" CATEGORY="blt" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="92" LEXNAME="BLT_WIDTH" NAME="BitBLT Width Register" BITWIDTH="16" ACCESS="rw" CATEGORY="blt" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="94" LEXNAME="BLT_HEIGHT" NAME="BitBLT Height Register" BITWIDTH="16" ACCESS="rw" CATEGORY="blt" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="96" LEXNAME="BLT_BGCOLOR_0" NAME="BitBLT Background Color Register 0" BITWIDTH="16" ACCESS="rw" CATEGORY="blt" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="98" LEXNAME="BLT_BGCOLOR_1" NAME="BitBLT Background Color Register 1" BITWIDTH="16" ACCESS="rw" CATEGORY="blt" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="9A" LEXNAME="BLT_FGCOLOR_0" NAME="BitBLT Foreground Color Register 0" BITWIDTH="16" ACCESS="rw" CATEGORY="blt" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="9C" LEXNAME="BLT_FGCOLOR_1" NAME="BitBLT Foreground Color Register 1" BITWIDTH="16" ACCESS="rw" CATEGORY="blt" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="D0" LEXNAME="GPIO_CONFIG" NAME="GPIO Configuration Register" BITWIDTH="16" ACCESS="rw" CATEGORY="gpio" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="D2" LEXNAME="GPIO_STATUS" NAME="GPIO Status / Control Register" BITWIDTH="16" ACCESS="rw" CATEGORY="gpio" DEFAULT="0000"/>
    <REGISTER REG="D4" LEXNAME="GPIO_PULLDOWN" NAME="GPIO Pull-Down Control Register" BITWIDTH="16" ACCESS="rw" CATEGORY="gpio" DEFAULT="0000" SAFETEST="y"/>
    <REGISTER REG="FC" LEXNAME="DELAY" NAME="PLL Register Programming Delay (in us)" BITWIDTH="16" DEFAULT="0000" FAKEREG="y"/>
    <REGISTER REG="FD" LEXNAME="OFF_DELAY" NAME="LCD Panel Power Off Delay (in ms)" BITWIDTH="16" DEFAULT="0000" FAKEREG="y"/>
    <REGISTER REG="FE" LEXNAME="ON_DELAY" NAME="LCD Panel Power On Delay (in ms)" BITWIDTH="16" DEFAULT="0000" FAKEREG="y"/>
    <REGISTER REG="FF" LEXNAME="END_OF_TABLE" NAME="End of Registers Marker" BITWIDTH="16" DEFAULT="0000" FAKEREG="y"/>
  </REGISTERS>
  <FEATURES>
    <FEATURE KEYNAME="reserved" REG="00" MASK="00FF"/>
    <FEATURE KEYNAME="revcode" TYPE="numb" REG="00" MASK="FF00" ACCESS="ro" RADIX="hex" NAME="Revision Code"/>
    <FEATURE KEYNAME="prodcode" TYPE="numb" REG="02" MASK="FFFF" ACCESS="ro" RADIX="hex" NAME="Product Code"/>
    <FEATURE KEYNAME="pwrsve" TYPE="list" REG="04" MASK="0003" NAME="Power Save">
      <FEATUREVALUE INDEX="0" VALUE="Power Save Mode"/>
      <FEATUREVALUE INDEX="1" VALUE="Standby Mode"/>
      <FEATUREVALUE INDEX="2" VALUE="Normal Mode"/>
    </FEATURE>
    <FEATURE KEYNAME="swreset" TYPE="bool" REG="06" MASK="0100" ACCESS="wo" NAME="Software Reset"/>
    <FEATURE KEYNAME="pllLock" TYPE="bool" REG="10" MASK="8000" ACCESS="ro" NAME="PLL Lock Status"/>
    <FEATURE KEYNAME="pllbypass" TYPE="bool" REG="10" MASK="0002" NAME="PLL Bypass"/>
    <FEATURE KEYNAME="pll" TYPE="bool" REG="10" MASK="0001" NAME="PLL Enable"/>
    <FEATURE KEYNAME="ncounter" TYPE="numb" REG="12" MASK="F000" NAME="N-Counter"/>
    <FEATURE KEYNAME="mdivider" TYPE="numb" REG="12" MASK="03FF" OP1="+1" UNIT=":1" MAX="21" NAME="M-Divider"/>
    <FEATURE KEYNAME="lcounter" TYPE="numb" REG="14" MASK="03FF" OP1="+1" UNIT=":1" MIN="11" MAX="42" NAME="L-Counter"/>
    <FEATURE KEYNAME="pclkdiv" TYPE="numb" REG="16" MASK="000F" OP1="+1" UNIT=":1" NAME="PCLK Divide"/>
    <FEATURE KEYNAME="lockctrl" TYPE="numb" REG="18" MASK="0003" RESERVED="all" NAME="PLL Lock Control"/>
    <FEATURE KEYNAME="rs" TYPE="numb" REG="18" MASK="000C" RESERVED="all" NAME="PLL Loop Filter Resistor"/>
    <FEATURE KEYNAME="oscs" TYPE="numb" REG="18" MASK="0010" RESERVED="all" NAME="PLL Oscillator Select"/>
    <FEATURE KEYNAME="vco" TYPE="numb" REG="18" MASK="0060" RESERVED="all" NAME="PLL VCO Range"/>
    <FEATURE KEYNAME="vdivider" TYPE="numb" REG="18" MASK="0380" RESERVED="all" NAME="PLL V-Divider"/>
    <FEATURE KEYNAME="hcp" TYPE="numb" REG="18" MASK="1C00" RESERVED="all" NAME="PLL High Charge Pump Current"/>
    <FEATURE KEYNAME="lcp" TYPE="numb" REG="1A" MASK="0007" RESERVED="all" NAME="PLL Low Charge Pump Current"/>
    <FEATURE KEYNAME="spd" TYPE="numb" REG="1A" MASK="0008" RESERVED="all" NAME="PLL Speed Select"/>
    <FEATURE KEYNAME="ovlp" TYPE="numb" REG="1A" MASK="0010" RESERVED="all" NAME="PLL Non-Overlap Select"/>
    <FEATURE KEYNAME="por" TYPE="numb" REG="1A" MASK="0020" RESERVED="all" NAME="PLL Power-On Reset"/>
    <FEATURE KEYNAME="amp" TYPE="numb" REG="1A" MASK="01C0" RESERVED="all" NAME="PLL Amplifier Bias"/>
    <FEATURE KEYNAME="kv" TYPE="numb" REG="1A" MASK="0E00" RESERVED="all" NAME="PLL VCO Gain"/>
    <FEATURE KEYNAME="cs" TYPE="numb" REG="1C" MASK="0007" RESERVED="all" NAME="PLL Loop Filter Capacitor"/>
    <FEATURE KEYNAME="amon" TYPE="numb" REG="1C" MASK="0008" RESERVED="all" NAME="PLL Analog Monitor Enable"/>
    <FEATURE KEYNAME="tdiv" TYPE="numb" REG="1C" MASK="0070" RESERVED="all" NAME="PLL Test Divider"/>
    <FEATURE KEYNAME="tcks" TYPE="numb" REG="1C" MASK="0080" RESERVED="all" NAME="PLL Test Clock Select"/>
    <FEATURE KEYNAME="tsm" TYPE="numb" REG="1C" MASK="0300" RESERVED="all" NAME="PLL Test Mode"/>
    <FEATURE KEYNAME="tos" TYPE="numb" REG="1C" MASK="3C00" RESERVED="all" NAME="PLL Test Output Select"/>
    <FEATURE KEYNAME="modrate" TYPE="numb" REG="20" MASK="3F00" NAME="MOD Rate"/>
    <FEATURE KEYNAME="depol" TYPE="list" REG="20" MASK="0080" NAME="DE Polarity">
      <FEATUREVALUE INDEX="0" VALUE="Active High"/>
      <FEATUREVALUE INDEX="1" VALUE="Active Low"/>
    </FEATURE>
    <FEATURE KEYNAME="pclkpol" TYPE="list" REG="20" MASK="0060" NAME="PCLK Polarity">
      <FEATUREVALUE INDEX="0" VALUE="Rising Edge"/>
      <FEATUREVALUE INDEX="1" VALUE="Falling Edge"/>
      <FEATUREVALUE INDEX="2" VALUE="Rising Edge, Half Cycle Delay"/>
      <FEATUREVALUE INDEX="3" VALUE="Falling Edge, Half Cycle Delay"/>
    </FEATURE>
    <FEATURE KEYNAME="colorPanel" TYPE="list" REG="20" MASK="0008" NAME="Color/Mono Panel Select">
      <FEATUREVALUE INDEX="0" VALUE="Mono"/>
      <FEATUREVALUE INDEX="1" VALUE="Color"/>
    </FEATURE>
    <FEATURE KEYNAME="paneldataWidth" TYPE="numb" REG="20" MASK="0006" NAME="Panel Data Width Select"/>
    <FEATURE KEYNAME="tft" TYPE="list" REG="20" MASK="0001" NAME="TFT/STN Panel Select">
      <FEATUREVALUE INDEX="0" VALUE="STN"/>
      <FEATUREVALUE INDEX="1" VALUE="TFT"/>
    </FEATURE>
    <FEATURE KEYNAME="teoutDis" TYPE="bool" REG="22" MASK="0100" NAME="TE Output Disable"/>
    <FEATURE KEYNAME="testatus" TYPE="bool" REG="22" MASK="0080" ACCESS="ro" NAME="TE Status"/>
    <FEATURE KEYNAME="tefunc" TYPE="numb" REG="22" MASK="0060" NAME="TE Function"/>
    <FEATURE KEYNAME="blank" TYPE="bool" REG="22" MASK="0010" NAME="Display Blank"/>
    <FEATURE KEYNAME="ditherDis" TYPE="bool" REG="22" MASK="0008" NAME="Dither Disable"/>
    <FEATURE KEYNAME="blankpol" TYPE="list" REG="22" MASK="0004" NAME="Display Blank Polarity">
      <FEATUREVALUE INDEX="0" VALUE="Black"/>
      <FEATUREVALUE INDEX="1" VALUE="White"/>
    </FEATURE>
    <FEATURE KEYNAME="invert" TYPE="bool" REG="22" MASK="0002" NAME="Display Invert"/>
    <FEATURE KEYNAME="lcdout" TYPE="bool" REG="22" MASK="0001" NAME="Panel Output Enable"/>
    <FEATURE KEYNAME="hdp" TYPE="numb" REG="24" MASK="007F" OP1="*8" UNIT=" pixels" NAME="Horizontal Display Period"/>
    <FEATURE KEYNAME="hndp" TYPE="numb" REG="26" MASK="00FF" UNIT=" pixels" NAME="Horizontal Non-Display Period"/>
    <FEATURE KEYNAME="vdp" TYPE="numb" REG="28" MASK="03FF" UNIT=" lines" NAME="Vertical Display Period"/>
    <FEATURE KEYNAME="vndp" TYPE="numb" REG="2A" MASK="00FF" UNIT=" lines" NAME="Vertical Non-Display Period"/>
    <FEATURE KEYNAME="hpp" TYPE="list" REG="2C" MASK="0080" NAME="HS Pulse Polarity">
      <FEATUREVALUE INDEX="0" VALUE="Active Low"/>
      <FEATUREVALUE INDEX="1" VALUE="Active High"/>
    </FEATURE>
    <FEATURE KEYNAME="hpw" TYPE="numb" REG="2C" MASK="007F" UNIT=" pixels" NAME="HS Pulse Width"/>
    <FEATURE KEYNAME="hps" TYPE="numb" REG="2E" MASK="00FF" UNIT=" pixels" NAME="HS Pulse Start Position"/>
    <FEATURE KEYNAME="vpp" TYPE="list" REG="30" MASK="0080" NAME="VS Pulse Polarity">
      <FEATUREVALUE INDEX="0" VALUE="Active Low"/>
      <FEATUREVALUE INDEX="1" VALUE="Active High"/>
    </FEATURE>
    <FEATURE KEYNAME="vpw" TYPE="numb" REG="30" MASK="007F" UNIT=" lines" NAME="VS Pulse Width"/>
    <FEATURE KEYNAME="vps" TYPE="numb" REG="32" MASK="00FF" UNIT=" lines" NAME="VS Pulse Start Position"/>
    <FEATURE KEYNAME="telinecount" TYPE="numb" REG="34" MASK="03FF" UNIT=" lines" NAME="TE Line Count"/>
    <FEATURE KEYNAME="reglatchDis" TYPE="bool" REG="40" MASK="0100" NAME="Register Latch Disable"/>
    <FEATURE KEYNAME="rot" TYPE="numb" REG="40" MASK="0018" OP1="*90" UNIT=" degrees" NAME="Main Layer Rotation"/>
    <FEATURE KEYNAME="format" TYPE="list" REG="40" MASK="0007" NAME="Main Layer Color Format">
      <FEATUREVALUE INDEX="0" VALUE="RGB 8:8:8"/>
      <FEATUREVALUE INDEX="1" VALUE="RGB 5:6:5"/>
      <FEATUREVALUE INDEX="2" VALUE="8bpp for Mono"/>
      <FEATUREVALUE INDEX="4" VALUE="24bpp + LUT1"/>
      <FEATUREVALUE INDEX="5" VALUE="16bpp + LUT1"/>
      <FEATUREVALUE INDEX="6" VALUE="8bpp + LUT1"/>
    </FEATURE>
    <FEATURE KEYNAME="saddr" TYPE="numb" REG="span" RADIX="hex" NAME="Main Layer Start Address"/>
    <FEATURE KEYNAME="saddrB0" TYPE="numb" REG="42" MASK="00FF"/>
    <FEATURE KEYNAME="saddrB1" TYPE="numb" REG="42" MASK="FF00"/>
    <FEATURE KEYNAME="saddrB2" TYPE="numb" REG="44" MASK="0007"/>
    <FEATURE KEYNAME="width" TYPE="numb" REG="46" MASK="03FF" ACCESS="ro" NAME="Main Layer Width"/>
    <FEATURE KEYNAME="height" TYPE="numb" REG="48" MASK="03FF" ACCESS="ro" NAME="Main Layer Height"/>
    <FEATURE KEYNAME="piprot" TYPE="numb" REG="50" MASK="0018" OP1="*90" UNIT=" degrees" NAME="PIP Layer Rotation"/>
    <FEATURE KEYNAME="pipformat" TYPE="list" REG="50" MASK="0007" NAME="PIP Layer Color Format">
      <FEATUREVALUE INDEX="0" VALUE="RGB 8:8:8"/>
      <FEATUREVALUE INDEX="1" VALUE="RGB 5:6:5"/>
      <FEATUREVALUE INDEX="2" VALUE="8bpp for Mono"/>
      <FEATUREVALUE INDEX="4" VALUE="24bpp + LUT2"/>
      <FEATUREVALUE INDEX="5" VALUE="16bpp + LUT2"/>
      <FEATUREVALUE INDEX="6" VALUE="8bpp + LUT2"/>
    </FEATURE>
    <FEATURE KEYNAME="pipsaddr" TYPE="numb" REG="span" RADIX="hex" NAME="PIP Layer Start Address"/>
    <FEATURE KEYNAME="pipsaddrB0" TYPE="numb" REG="52" MASK="00FF"/>
    <FEATURE KEYNAME="pipsaddrB1" TYPE="numb" REG="52" MASK="FF00"/>
    <FEATURE KEYNAME="pipsaddrB2" TYPE="numb" REG="54" MASK="0007"/>
    <FEATURE KEYNAME="pipwidth" TYPE="numb" REG="56" MASK="03FF" NAME="PIP Layer Width"/>
    <FEATURE KEYNAME="pipheight" TYPE="numb" REG="58" MASK="03FF" NAME="PIP Layer Height"/>
    <FEATURE KEYNAME="pipx" TYPE="numb" REG="5A" MASK="03FF" NAME="PIP Layer X Start Position"/>
    <FEATURE KEYNAME="pipy" TYPE="numb" REG="5C" MASK="03FF" NAME="PIP Layer Y Start Position"/>
    <FEATURE KEYNAME="blinkperiod" TYPE="numb" REG="60" MASK="FE00" NAME="Blink/Fade Period"/>
    <FEATURE KEYNAME="fadeStatus" TYPE="bool" REG="60" MASK="0100" ACCESS="ro" NAME="Fade Status"/>
    <FEATURE KEYNAME="blinkeffect" TYPE="list" REG="60" MASK="0007" NAME="Blink/Fade Effect">
      <FEATUREVALUE INDEX="0" VALUE="Blank"/>
      <FEATUREVALUE INDEX="1" VALUE="Normal"/>
      <FEATUREVALUE INDEX="2" VALUE="Blink 1"/>
      <FEATUREVALUE INDEX="3" VALUE="Blink 2"/>
      <FEATUREVALUE INDEX="4" VALUE="Fade Out"/>
      <FEATUREVALUE INDEX="5" VALUE="Fade In"/>
      <FEATUREVALUE INDEX="6" VALUE="Fade In/Out Continuous"/>
    </FEATURE>
    <FEATURE KEYNAME="alphastep" TYPE="list" REG="62" MASK="0300" NAME="Alpha Blending Step">
      <FEATUREVALUE INDEX="0" VALUE="1"/>
      <FEATUREVALUE INDEX="1" VALUE="2"/>
      <FEATUREVALUE INDEX="2" VALUE="4"/>
      <FEATUREVALUE INDEX="3" VALUE="8"/>
    </FEATURE>
    <FEATURE KEYNAME="alpha" TYPE="numb" REG="62" MASK="007F" NAME="Alpha Blending Ratio"/>
    <FEATURE KEYNAME="trans" TYPE="bool" REG="64" MASK="0001" NAME="Transparency Enable"/>
    <FEATURE KEYNAME="keyg" TYPE="numb" REG="66" MASK="FF00" NAME="Key Color G"/>
    <FEATURE KEYNAME="keyb" TYPE="numb" REG="66" MASK="00FF" NAME="Key Color B"/>
    <FEATURE KEYNAME="keyr" TYPE="numb" REG="68" MASK="00FF" NAME="Key Color R"/>
    <FEATURE KEYNAME="bltreset" TYPE="bool" REG="80" MASK="0100" ACCESS="wo" NAME="BitBLT Reset"/>
    <FEATURE KEYNAME="blten" TYPE="bool" REG="80" MASK="0001" ACCESS="wo" NAME="BitBLT Enable"/>
    <FEATURE KEYNAME="bltbpp" TYPE="list" REG="82" MASK="000C" NAME="BitBLT Color Format">
      <FEATUREVALUE INDEX="0" VALUE="8 bpp"/>
      <FEATUREVALUE INDEX="1" VALUE="16 bpp"/>
      <FEATUREVALUE INDEX="2" VALUE="24 bpp"/>
    </FEATURE>
    <FEATURE KEYNAME="bltdlin" TYPE="list" REG="82" MASK="0002" NAME="BitBLT Destination Linear Select">
      <FEATUREVALUE INDEX="0" VALUE="Rectangular"/>
      <FEATUREVALUE INDEX="1" VALUE="Linear"/>
    </FEATURE>
    <FEATURE KEYNAME="bltslin" TYPE="list" REG="82" MASK="0001" NAME="BitBLT Source Linear Select">
      <FEATUREVALUE INDEX="0" VALUE="Rectangular"/>
      <FEATUREVALUE INDEX="1" VALUE="Linear"/>
    </FEATURE>
    <FEATURE KEYNAME="bltsts" TYPE="bool" REG="84" MASK="0001" ACCESS="ro" NAME="BitBLT Busy Status"/>
    <FEATURE KEYNAME="bltcmd" TYPE="list" REG="86" MASK="0007" NAME="BitBLT Operation">
      <FEATUREVALUE INDEX="0" VALUE="Move Positive"/>
      <FEATUREVALUE INDEX="1" VALUE="Move Negative"/>
      <FEATUREVALUE INDEX="2" VALUE="Solid Fill"/>
    </FEATURE>
    <FEATURE KEYNAME="bltssaddr" TYPE="numb" REG="span" RADIX="hex" NAME="BitBLT Source Start Address"/>
    <FEATURE KEYNAME="bltssaddrB0" TYPE="numb" REG="88" MASK="00FF"/>
    <FEATURE KEYNAME="bltssaddrB1" TYPE="numb" REG="88" MASK="FF00"/>
    <FEATURE KEYNAME="bltssaddrB2" TYPE="numb" REG="8A" MASK="0007"/>
    <FEATURE KEYNAME="bltdsaddr" TYPE="numb" REG="span" RADIX="hex" NAME="BitBLT Destination Start Address"/>
    <FEATURE KEYNAME="bltdsaddrB0" TYPE="numb" REG="8C" MASK="00FF"/>
    <FEATURE KEYNAME="bltdsaddrB1" TYPE="numb" REG="8C" MASK="FF00"/>
    <FEATURE KEYNAME="bltdsaddrB2" TYPE="numb" REG="8E" MASK="0007"/>
    <FEATURE KEYNAME="bltoffset" TYPE="numb" REG="90" MASK="07FF" UNIT=" pixels" NAME="BitBLT Rectangle Offset"/>
    <FEATURE KEYNAME="bltwidth" TYPE="numb" REG="92" MASK="03FF" UNIT=" pixels" NAME="BitBLT Width"/>
    <FEATURE KEYNAME="bltheight" TYPE="numb" REG="94" MASK="03FF" UNIT=" lines" NAME="BitBLT Height"/>
    <FEATURE KEYNAME="bltbgcolor" TYPE="numb" REG="span" RADIX="hex" NAME="BitBLT Background Color"/>
    <FEATURE KEYNAME="bltbgcolorB0" TYPE="numb" REG="96" MASK="00FF"/>
    <FEATURE KEYNAME="bltbgcolorB1" TYPE="numb" REG="96" MASK="FF00"/>
    <FEATURE KEYNAME="bltbgcolorB2" TYPE="numb" REG="98" MASK="00FF"/>
    <FEATURE KEYNAME="bltfgcolor" TYPE="numb" REG="span" RADIX="hex" NAME="BitBLT Foreground Color"/>
    <FEATURE KEYNAME="bltfgcolorB0" TYPE="numb" REG="9A" MASK="00FF"/>
    <FEATURE KEYNAME="bltfgcolorB1" TYPE="numb" REG="9A" MASK="FF00"/>
    <FEATURE KEYNAME="bltfgcolorB2" TYPE="numb" REG="9C" MASK="00FF"/>
    <FEATURE KEYNAME="gpio15c" TYPE="list" REG="D0" MASK="8000" NAME="GPIO15 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio14c" TYPE="list" REG="D0" MASK="4000" NAME="GPIO14 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio13c" TYPE="list" REG="D0" MASK="2000" NAME="GPIO13 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio12c" TYPE="list" REG="D0" MASK="1000" NAME="GPIO12 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio11c" TYPE="list" REG="D0" MASK="0800" NAME="GPIO11 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio10c" TYPE="list" REG="D0" MASK="0400" NAME="GPIO10 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio9c" TYPE="list" REG="D0" MASK="0200" NAME="GPIO9 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio8c" TYPE="list" REG="D0" MASK="0100" NAME="GPIO8 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio7c" TYPE="list" REG="D0" MASK="0080" NAME="GPIO7 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio6c" TYPE="list" REG="D0" MASK="0040" NAME="GPIO6 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio5c" TYPE="list" REG="D0" MASK="0020" NAME="GPIO5 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio4c" TYPE="list" REG="D0" MASK="0010" NAME="GPIO4 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio3c" TYPE="list" REG="D0" MASK="0008" NAME="GPIO3 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio2c" TYPE="list" REG="D0" MASK="0004" NAME="GPIO2 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio1c" TYPE="list" REG="D0" MASK="0002" NAME="GPIO1 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio0c" TYPE="list" REG="D0" MASK="0001" NAME="GPIO0 Configuration">
      <FEATUREVALUE INDEX="0" VALUE="Input"/>
      <FEATUREVALUE INDEX="1" VALUE="Output"/>
    </FEATURE>
    <FEATURE KEYNAME="gpio15s" TYPE="numb" REG="D2" MASK="8000" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO15 Status"/>
    <FEATURE KEYNAME="gpio14s" TYPE="numb" REG="D2" MASK="4000" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO14 Status"/>
    <FEATURE KEYNAME="gpio13s" TYPE="numb" REG="D2" MASK="2000" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO13 Status"/>
    <FEATURE KEYNAME="gpio12s" TYPE="numb" REG="D2" MASK="1000" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO12 Status"/>
    <FEATURE KEYNAME="gpio11s" TYPE="numb" REG="D2" MASK="0800" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO11 Status"/>
    <FEATURE KEYNAME="gpio10s" TYPE="numb" REG="D2" MASK="0400" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO10 Status"/>
    <FEATURE KEYNAME="gpio9s" TYPE="numb" REG="D2" MASK="0200" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO9 Status"/>
    <FEATURE KEYNAME="gpio8s" TYPE="numb" REG="D2" MASK="0100" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO8 Status"/>
    <FEATURE KEYNAME="gpio7s" TYPE="numb" REG="D2" MASK="0080" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO7 Status"/>
    <FEATURE KEYNAME="gpio6s" TYPE="numb" REG="D2" MASK="0040" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO6 Status"/>
    <FEATURE KEYNAME="gpio5s" TYPE="numb" REG="D2" MASK="0020" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO5 Status"/>
    <FEATURE KEYNAME="gpio4s" TYPE="numb" REG="D2" MASK="0010" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO4 Status"/>
    <FEATURE KEYNAME="gpio3s" TYPE="numb" REG="D2" MASK="0008" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO3 Status"/>
    <FEATURE KEYNAME="gpio2s" TYPE="numb" REG="D2" MASK="0004" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO2 Status"/>
    <FEATURE KEYNAME="gpio1s" TYPE="numb" REG="D2" MASK="0002" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO1 Status"/>
    <FEATURE KEYNAME="gpio0s" TYPE="numb" REG="D2" MASK="0001" DESC="An input reads its pin's level; an output drives the level written here." NAME="GPIO0 Status"/>
    <FEATURE KEYNAME="gpio15pd" TYPE="bool" REG="D4" MASK="8000" NAME="GPIO15 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio14pd" TYPE="bool" REG="D4" MASK="4000" NAME="GPIO14 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio13pd" TYPE="bool" REG="D4" MASK="2000" NAME="GPIO13 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio12pd" TYPE="bool" REG="D4" MASK="1000" NAME="GPIO12 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio11pd" TYPE="bool" REG="D4" MASK="0800" NAME="GPIO11 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio10pd" TYPE="bool" REG="D4" MASK="0400" NAME="GPIO10 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio9pd" TYPE="bool" REG="D4" MASK="0200" NAME="GPIO9 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio8pd" TYPE="bool" REG="D4" MASK="0100" NAME="GPIO8 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio7pd" TYPE="bool" REG="D4" MASK="0080" NAME="GPIO7 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio6pd" TYPE="bool" REG="D4" MASK="0040" NAME="GPIO6 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio5pd" TYPE="bool" REG="D4" MASK="0020" NAME="GPIO5 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio4pd" TYPE="bool" REG="D4" MASK="0010" NAME="GPIO4 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio3pd" TYPE="bool" REG="D4" MASK="0008" NAME="GPIO3 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio2pd" TYPE="bool" REG="D4" MASK="0004" NAME="GPIO2 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio1pd" TYPE="bool" REG="D4" MASK="0002" NAME="GPIO1 Pull-Down Enable"/>
    <FEATURE KEYNAME="gpio0pd" TYPE="bool" REG="D4" MASK="0001" NAME="GPIO0 Pull-Down Enable"/>
    <IGNORE TEXT="Features below are computed by code: they have no register bits of their own."/>
    <FEATURE KEYNAME="chipid" TYPE="text" ACCESS="ro" NEEDCODE="y" NAME="Chip ID"/>
    <FEATURE KEYNAME="chipname" TYPE="text" ACCESS="ro" NEEDCODE="y" NAME="Chip Name"/>
    <FEATURE KEYNAME="chipdesc" TYPE="text" ACCESS="ro" NEEDCODE="y" NAME="Chip Description"/>
    <FEATURE KEYNAME="cfgdesc" TYPE="text" NEEDCODE="y" NAME="Configuration Description"/>
    <FEATURE KEYNAME="baseaddr" TYPE="addr" NEEDCODE="y" OFFSETOF="sys" NAME="Chip Base Address"/>
    <FEATURE KEYNAME="baseregaddr" TYPE="addr" NEEDCODE="y" OFFSETOF="sys" NAME="Chip Register Base Address"/>
    <FEATURE KEYNAME="resetduringinit" TYPE="bool" NEEDCODE="y" NAME="Software Reset During Init"/>
    <FEATURE KEYNAME="gpiohiduringinit" TYPE="bool" NEEDCODE="y" NAME="GPIO0 Output High During Init"/>
    <FEATURE KEYNAME="i2cduringinit" TYPE="bool" NEEDCODE="y" NAME="I2C During Init"/>
    <FEATURE KEYNAME="i2cOvergpio" TYPE="bool" NEEDCODE="y" NAME="I2C Over GPIO"/>
    <FEATURE KEYNAME="qlmlocal" TYPE="bool" ACCESS="ro" NEEDCODE="y" NAME="QLM Local Flag"/>
    <FEATURE KEYNAME="adapter" TYPE="list" NEEDCODE="y" NAME="Adapter Type">
      <FEATUREVALUE INDEX="0" VALUE="PCI"/>
      <FEATUREVALUE INDEX="1" VALUE="USB"/>
    </FEATURE>
    <FEATURE KEYNAME="hostInterface" TYPE="list" NEEDCODE="y" NAME="Host Interface"/>
    <FEATURE KEYNAME="hostInterfaceSPI" TYPE="list" NAME="Host Interface">
      <FEATUREVALUE INDEX="0" VALUE="Direct 8-bit"/>
      <FEATUREVALUE INDEX="1" VALUE="Direct 16-bit Mode1"/>
      <FEATUREVALUE INDEX="2" VALUE="Direct 16-bit Mode2"/>
      <FEATUREVALUE INDEX="3" VALUE="Indirect 8-bit"/>
      <FEATUREVALUE INDEX="4" VALUE="Indirect 16-bit Mode1"/>
      <FEATUREVALUE INDEX="5" VALUE="Indirect 16-bit Mode2"/>
      <FEATUREVALUE INDEX="6" VALUE="SPI Mode0"/>
      <FEATUREVALUE INDEX="7" VALUE="SPI Mode3"/>
    </FEATURE>
    <FEATURE KEYNAME="hostInterfaceNoSPI" TYPE="list" NAME="Host Interface">
      <FEATUREVALUE INDEX="0" VALUE="Direct 8-bit"/>
      <FEATUREVALUE INDEX="1" VALUE="Direct 16-bit Mode1"/>
      <FEATUREVALUE INDEX="2" VALUE="Direct 16-bit Mode2"/>
      <FEATUREVALUE INDEX="3" VALUE="Indirect 8-bit"/>
      <FEATUREVALUE INDEX="4" VALUE="Indirect 16-bit Mode1"/>
      <FEATUREVALUE INDEX="5" VALUE="Indirect 16-bit Mode2"/>
    </FEATURE>
    <FEATURE KEYNAME="busWidth" TYPE="list" UNIT="-bit" NEEDCODE="y" NAME="Host Bus Width">
      <FEATUREVALUE INDEX="0" VALUE="8"/>
      <FEATUREVALUE INDEX="1" VALUE="16"/>
    </FEATURE>
    <FEATURE KEYNAME="mgeIftype" TYPE="list" MASK="03" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 0 (USB Config Reg A)." NAME="Interface Type">
      <FEATUREVALUE INDEX="0" VALUE="Parallel Direct"/>
      <FEATUREVALUE INDEX="1" VALUE="Parallel Indirect"/>
      <FEATUREVALUE INDEX="2" VALUE="Serial"/>
    </FEATURE>
    <FEATURE KEYNAME="mgeSigtype2" TYPE="list" MASK="04" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 0 (USB Config Reg A)." NAME="Serial Clocking Type">
      <FEATUREVALUE INDEX="0" VALUE="Rising Edge"/>
      <FEATUREVALUE INDEX="1" VALUE="Falling Edge"/>
    </FEATURE>
    <FEATURE KEYNAME="mgeSerialclk" TYPE="list" MASK="18" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 0 (USB Config Reg A)." NAME="Serial Clock Divider">
      <FEATUREVALUE INDEX="0" VALUE="BUSCLK"/>
      <FEATUREVALUE INDEX="1" VALUE="BUSCLK/2"/>
      <FEATUREVALUE INDEX="2" VALUE="BUSCLK/4"/>
      <FEATUREVALUE INDEX="3" VALUE="BUSCLK/8"/>
    </FEATURE>
    <FEATURE KEYNAME="mgeDbw" TYPE="list" MASK="60" UNIT="-bit" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 0 (USB Config Reg A)." NAME="Data Bus Width">
      <FEATUREVALUE INDEX="0" VALUE="32"/>
      <FEATUREVALUE INDEX="1" VALUE="8"/>
      <FEATUREVALUE INDEX="2" VALUE="16"/>
    </FEATURE>
    <FEATURE KEYNAME="mgeDbw2" TYPE="list" MASK="60" UNIT="-bit" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 0 (USB Config Reg A)." NAME="Data Transfer Size">
      <FEATUREVALUE INDEX="0" VALUE="32"/>
      <FEATUREVALUE INDEX="1" VALUE="8"/>
      <FEATUREVALUE INDEX="2" VALUE="16"/>
    </FEATURE>
    <FEATURE KEYNAME="mgeintPol" TYPE="list" MASK="80" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 0 (USB Config Reg A)." NAME="Interrupt Polarity">
      <FEATUREVALUE INDEX="0" VALUE="Active high"/>
      <FEATUREVALUE INDEX="1" VALUE="Active low"/>
    </FEATURE>
    <FEATURE KEYNAME="mgeCs2rd" TYPE="numb" MASK="03" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 1 (USB Config Reg B)." NAME="CS Low to RD Low Delay"/>
    <FEATURE KEYNAME="mgeCs2wr" TYPE="numb" MASK="0C" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 1 (USB Config Reg B)." NAME="CS Low to WR Low Delay"/>
    <FEATURE KEYNAME="mgeRd2cs" TYPE="numb" MASK="30" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 1 (USB Config Reg B)." NAME="RD High to CS High Delay"/>
    <FEATURE KEYNAME="mgeWr2cs" TYPE="numb" MASK="C0" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 1 (USB Config Reg B)." NAME="WR High to CS High Delay"/>
    <FEATURE KEYNAME="mgeRdwait" TYPE="numb" MASK="0F" OP1="+1" UNIT=" clocks" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 2 (USB Config Reg C)." NAME="RD Low Pulse Width"/>
    <FEATURE KEYNAME="mgeWrwait" TYPE="numb" MASK="F0" OP1="+1" UNIT=" clocks" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 2 (USB Config Reg C)." NAME="WR Low Pulse Width"/>
    <FEATURE KEYNAME="mgeb2bWait" TYPE="numb" MASK="0F" UNIT=" clocks" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 3 (USB Config Reg D)." NAME="Back-To-Back Wait"/>
    <FEATURE KEYNAME="mgeb2bCshigh" TYPE="list" MASK="10" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 3 (USB Config Reg D)." NAME="Back-To-Back CS High">
      <FEATUREVALUE INDEX="0" VALUE="Low"/>
      <FEATUREVALUE INDEX="1" VALUE="High"/>
    </FEATURE>
    <FEATURE KEYNAME="mgeAbw" TYPE="list" MASK="60" UNIT="-bit" NEEDCODE="y" DESC="Bits of the MGE Configuration Register 3 (USB Config Reg D)." NAME="Address Bus Width">
      <FEATUREVALUE INDEX="0" VALUE="32"/>
      <FEATUREVALUE INDEX="1" VALUE="8"/>
      <FEATUREVALUE INDEX="2" VALUE="16"/>
    </FEATURE>
    <FEATURE KEYNAME="usbconfig0" TYPE="numb" MASK="00FF" RADIX="hex" NEEDCODE="y" DESC="MGE Configuration Register 0, the whole byte." NAME="USB Config Reg A"/>
    <FEATURE KEYNAME="usbconfig1" TYPE="numb" MASK="00FF" RADIX="hex" NEEDCODE="y" DESC="MGE Configuration Register 1, the whole byte." NAME="USB Config Reg B"/>
    <FEATURE KEYNAME="usbconfig2" TYPE="numb" MASK="00FF" RADIX="hex" NEEDCODE="y" DESC="MGE Configuration Register 2, the whole byte." NAME="USB Config Reg C"/>
    <FEATURE KEYNAME="usbconfig3" TYPE="numb" MASK="00FF" RADIX="hex" NEEDCODE="y" DESC="MGE Configuration Register 3, the whole byte." NAME="USB Config Reg D"/>
    <FEATURE KEYNAME="usbconfig4" TYPE="numb" MASK="00FF" RADIX="hex" NEEDCODE="y" DESC="MGE Configuration Register 4, the whole byte." NAME="USB Config Reg E"/>
    <FEATURE KEYNAME="usbconfig5" TYPE="numb" MASK="00FF" RADIX="hex" NEEDCODE="y" DESC="MGE Configuration Register 5, the whole byte." NAME="USB Config Reg F"/>
    <FEATURE KEYNAME="regwrite" TYPE="bool" NEEDCODE="y" RESERVED="all" NAME="Debug Register Writes"/>
    <FEATURE KEYNAME="clki" TYPE="freq" UNIT=" Hz" NEEDCODE="y" NAME="CLKI"/>
    <FEATURE KEYNAME="pllclk" TYPE="freq" UNIT=" Hz" NEEDCODE="y" NAME="PLL Clock Input Frequency"/>
    <FEATURE KEYNAME="plloutclk" TYPE="freq" UNIT=" Hz" NEEDCODE="y" NAME="PLL Clock Output Frequency"/>
    <FEATURE KEYNAME="mclk" TYPE="freq" UNIT=" Hz" ACCESS="ro" NEEDCODE="y" NAME="Memory Clock (Derived from PLL Output)"/>
    <FEATURE KEYNAME="pclk" TYPE="freq" UNIT=" Hz" ACCESS="ro" NEEDCODE="y" NAME="Pixel Clock (Derived from PLL Output)"/>
    <FEATURE KEYNAME="sysclk" TYPE="freq" UNIT=" Hz" ACCESS="ro" NEEDCODE="y" NAME="System Clock Frequency"/>
    <FEATURE KEYNAME="sysclkSrc" TYPE="list" NEEDCODE="y" NAME="SYSCLK Source">
      <FEATUREVALUE INDEX="0" VALUE="CLKIN"/>
      <FEATUREVALUE INDEX="1" VALUE="PLL"/>
    </FEATURE>
    <FEATURE KEYNAME="tvddsclk" TYPE="freq" UNIT=" Hz" ACCESS="ro" NEEDCODE="y" NAME="TV DDS Clock Frequency"/>
    <FEATURE KEYNAME="tvclk" TYPE="freq" UNIT=" Hz" ACCESS="ro" NEEDCODE="y" NAME="TV Clock Frequency"/>
    <FEATURE KEYNAME="lcdseq" TYPE="sequ" NEEDCODE="y" NAME="LCD Initialization Sequence"/>
    <FEATURE KEYNAME="dataWidth" TYPE="numb" UNIT="-bit" NEEDCODE="y" NAME="LCD Data Width"/>
    <FEATURE KEYNAME="bpp" TYPE="numb" UNIT=" bpp" ACCESS="ro" NEEDCODE="y" NAME="Main Layer Bits per Pixel"/>
    <FEATURE KEYNAME="pipbpp" TYPE="numb" UNIT=" bpp" ACCESS="ro" NEEDCODE="y" NAME="PIP Layer Bits per Pixel"/>
    <FEATURE KEYNAME="swwidth" TYPE="numb" ACCESS="ro" NEEDCODE="y" REDRAWPATTERN="y" NAME="Main Window Width"/>
    <FEATURE KEYNAME="swheight" TYPE="numb" ACCESS="ro" NEEDCODE="y" REDRAWPATTERN="y" NAME="Main Window Height"/>
    <FEATURE KEYNAME="stride" TYPE="numb" UNIT=" bytes" ACCESS="ro" NEEDCODE="y" NAME="Main Layer Line Addr Offset"/>
    <FEATURE KEYNAME="pipstride" TYPE="numb" UNIT=" bytes" ACCESS="ro" NEEDCODE="y" NAME="PIP Layer Line Addr Offset"/>
    <FEATURE KEYNAME="bufsize" TYPE="numb" UNIT=" bytes" ACCESS="ro" NEEDCODE="y" NAME="Display Buffer Size"/>
    <FEATURE KEYNAME="i2cdevid" TYPE="numb" MASK="FF" RADIX="hex" NEEDCODE="y" NAME="52640 I2C Device ID"/>
    <FEATURE KEYNAME="i2cDatarate" TYPE="list" UNIT=":1" NEEDCODE="y" NAME="I2C Data Rate Divider">
      <FEATUREVALUE INDEX="0" VALUE="1"/>
      <FEATUREVALUE INDEX="1" VALUE="2"/>
      <FEATUREVALUE INDEX="2" VALUE="4"/>
      <FEATUREVALUE INDEX="3" VALUE="8"/>
      <FEATUREVALUE INDEX="4" VALUE="16"/>
      <FEATUREVALUE INDEX="5" VALUE="32"/>
      <FEATUREVALUE INDEX="6" VALUE="64"/>
      <FEATUREVALUE INDEX="7" VALUE="128"/>
      <FEATUREVALUE INDEX="8" VALUE="256"/>
      <FEATUREVALUE INDEX="9" VALUE="512"/>
      <FEATUREVALUE INDEX="A" VALUE="1024"/>
      <FEATUREVALUE INDEX="B" VALUE="2048"/>
      <FEATUREVALUE INDEX="C" VALUE="4096"/>
      <FEATUREVALUE INDEX="D" VALUE="8192"/>
      <FEATUREVALUE INDEX="E" VALUE="16384"/>
      <FEATUREVALUE INDEX="F" VALUE="32768"/>
    </FEATURE>
    <FEATURE KEYNAME="cm1desc" TYPE="text" NEEDCODE="y" NAME="Camera 1 Description"/>
    <FEATURE KEYNAME="cm1i2cdevid" TYPE="numb" MASK="FF" RADIX="hex" STEP="2" NEEDCODE="y" NAME="Camera 1 I2C Device ID"/>
    <FEATURE KEYNAME="cm1i2cautoincr" TYPE="bool" NEEDCODE="y" NAME="Camera 1 I2C Auto-Increment"/>
    <FEATURE KEYNAME="cm1i2crepstart" TYPE="bool" NEEDCODE="y" NAME="Camera 1 I2C Repeated Start"/>
    <FEATURE KEYNAME="cm1i2cseq" TYPE="sequ" NEEDCODE="y" NAME="Camera 1 Initialization Sequence"/>
    <FEATURE KEYNAME="cm1width" TYPE="numb" UNIT=" pixels" NEEDCODE="y" NAME="Camera 1 Width"/>
    <FEATURE KEYNAME="cm1height" TYPE="numb" UNIT=" lines" NEEDCODE="y" NAME="Camera 1 Height"/>
    <FEATURE KEYNAME="cmclkondelay" TYPE="numb" MIN="0" MAX="989680" UNIT=" us" NEEDCODE="y" NAME="Camera Clock On Delay"/>
    <FEATURE KEYNAME="cmclkoffdelay" TYPE="numb" MIN="0" MAX="989680" UNIT=" us" NEEDCODE="y" NAME="Camera Clock Off Delay"/>
  </FEATURES>
</CHIPDEF>)CHIPDEF";

}  // namespace

// Cuts the document into lines on the first call and returns a view of them; later calls return
// the same view without new work. The result has the form that LoadDefinition takes, an array of
// text pointers and a count. Strings and pointers belong to a static object in here, so the caller
// frees nothing and may keep the view for as long as the program runs normally. Only code that
// runs during static destruction could outlive it.
std::span<const char* const> chipdef::BuiltInChipDefLines() {
    // Keeps the line texts and the pointers to them together, so that both live equally long. The
    // constructor fills them in two passes, first all texts, then all pointers, and nothing
    // changes them afterwards. A copy of this object would hold pointers into the strings of the
    // original, so it is meant to exist only as the one static object below.
    struct Lines {
        // Each line needs its own string because the callers get plain C texts: a piece of
        // kDocument has no null character at its end and would run on into the following lines.
        std::vector<std::string> text;
        // Element i points at the characters of text[i], so the pointers hold only while text is
        // neither changed nor resized.
        std::vector<const char*> pointers;
        // Splits at line breaks and keeps everything else, indentation and blank lines included.
        // The text "a", break, "b" gives the two lines "a" and "b". If memory runs out, the
        // exception leaves the constructor and reaches the caller of BuiltInChipDefLines.
        Lines() {
            // Offset of the first character of the current line.
            std::size_t start = 0;
            // The comparison includes the size itself, so a text that ends in a line break yields
            // one more, empty line, and an empty text yields a single empty line. The loop still
            // ends: the last line sets start to size + 1. With "a", break, "b" (size 3), start
            // takes the values 0, 2 and 4, and 4 stops it.
            while (start <= kDocument.size()) {
                // A start equal to the size is allowed here: find then reports npos, as it does
                // for a last line without a line break.
                std::size_t end = kDocument.find('\n', start);
                // The last line ends where the text ends. Without this step, end + 1 would wrap
                // around from npos to 0 and the loop would begin again at the first line, without
                // end.
                if (end == std::string_view::npos) end = kDocument.size();
                // The length end - start leaves out the line break. Two breaks in a row give
                // length 0 and so an empty string, which keeps the line numbers equal to those of
                // the document. substr cannot throw here, since the loop condition keeps start
                // within the size.
                text.emplace_back(kDocument.substr(start, end - start));
                // Steps over the line break; after the last line this goes one past the size and
                // ends the loop.
                start = end + 1;
            }
            // The pointers are taken only now, when text has its final size. While it grows, the
            // vector moves its strings to new storage, and a short string commonly keeps its
            // characters inside the string object, so a pointer taken earlier to a short line such
            // as the closing tag of a list could be left dangling. The loop goes by reference for
            // the same reason: the c_str of a copy would be gone after each turn.
            for (const std::string& line : text) pointers.push_back(line.c_str());
        }
    };
    // Built when control first comes here, not at program start. The language guarantees that the
    // initialization happens once even if several threads arrive together, and since the object is
    // const afterwards, they can all read it. If the constructor throws, the object counts as not
    // initialized and the next call tries again.
    static const Lines lines;
    // The span only refers to the pointer array and copies nothing. Its size is the number of
    // lines; no null pointer marks the end, so callers must go by the count.
    return {lines.pointers.data(), lines.pointers.size()};
}
