// SET: view and change user variables and tokens.
//
// This is the user-variable part of SET in full: SET alone lists the
// variables of the current scope; SET $name, SET $name expression, arrays
// ($name[index]) and globals ($$name). Other tokens go through the installed
// token reader and writer (lang/Evaluator.h); the register-number shorthand
// (SET 28 14) and the prompting form (SET token .) belong to the token layer
// and are not handled here yet.
#pragma once
#include "lang/ArgVector.h"

bool CmdSet(int argc, ArgVector& argv, Value& result);
