/*
 * Uses gtest's capture of standard output, which cannot be nested.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

/// What `action` prints.
std::string console_of(auto action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}
