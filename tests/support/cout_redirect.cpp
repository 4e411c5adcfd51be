// SPDX-License-Identifier: MIT
#include "cout_redirect.h"

#include <iostream>

// Keeps the buffer that rdbuf returns, so the destructor can reinstall it.
CoutRedirect::CoutRedirect(std::streambuf& buffer) : original_(std::cout.rdbuf(&buffer)) {}

CoutRedirect::~CoutRedirect() { std::cout.rdbuf(original_); }
