// ? (HELP): alone it pages through the six reference pages (the three
// command groups and the script-language and editing references); with words
// it searches the chip definition: a register index shows that register's
// page, any other text lists the registers and features whose names hold it
// and then shows the feature or command it names exactly. Runs without a
// controller: everything comes from the chip definition.
#pragma once
#include "value/ArgVector.h"

namespace shell {

bool CmdHelp(int argc, ArgVector& argv, Value& result);

}  // namespace shell
