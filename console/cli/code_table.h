// The library's table of return codes as zerkon reads it: each code's name
// and its message in Japanese or English.
//
// A library whose header does not yet carry the table's queries gets them
// from code_table.cpp, which holds a copy of the table; with a header that
// declares them (it defines OSTREL_FIRST_FATAL), the library's own are used
// and the copy is not compiled.
#pragma once

#include "ostrel.h"

#ifndef OSTREL_FIRST_FATAL
#define ZERKON_CLI_OWN_CODE_TABLE 1
#define OSTREL_FIRST_FATAL 100
#define OSTREL_IS_FATAL(code) ((code) >= OSTREL_FIRST_FATAL)
enum { OSTREL_LANGUAGE_JAPANESE = 0, OSTREL_LANGUAGE_ENGLISH = 1 };
enum { OSTREL_SUCCESS = 0, OSTREL_MORE_ROOTS_THAN_ROOM = 30 };
extern "C" {
const char *ostrel_code_name(int32_t code);
const char *ostrel_code_message(int32_t code, int32_t language);
int32_t ostrel_codes(int32_t *codes, int32_t capacity);
}
#endif
