// SPDX-License-Identifier: MIT
#include "ran_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cout_redirect.h"
#include "stream_buffers.h"

explore::Results ranScript(std::string_view script, explore::OperandOrder order) {
    explore::Options options;
    options.order = order;
    return ranScript(script, options);
}

explore::Results ranScript(std::string_view script, const explore::Options& options) {
    explore::Outcome outcome = explore::run(script, "test.cpp", options);
    if (const auto* refusal = std::get_if<explore::Refusal>(&outcome)) {
        ADD_FAILURE() << "refused: " << refusal->first().text << "\nscript: " << script;
        return {};
    }
    return std::get<explore::Results>(std::move(outcome));
}

explore::Diagnostic refusalOf(std::string_view script, const explore::Options& options) {
    return refusalsOf(script, options).front();
}

std::vector<explore::Diagnostic> refusalsOf(std::string_view script,
                                            const explore::Options& options) {
    explore::Outcome outcome = explore::run(script, "test.cpp", options);
    if (!std::holds_alternative<explore::Refusal>(outcome)) {
        ADD_FAILURE() << "ran, but should be refused: " << script;
        return {explore::Diagnostic{}};
    }
    return std::get<explore::Refusal>(std::move(outcome)).diagnostics;
}

std::string compiledOutput(void (*code)()) {
    CaptureBuffer buffer;
    {
        const CoutRedirect redirect(buffer);
        code();
    }
    return buffer.take();
}

std::string fileContents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}
