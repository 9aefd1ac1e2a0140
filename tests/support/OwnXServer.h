#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>

// An Xvfb on a display number it picks itself, for tests that need a real X display. It ends
// with the object, or earlier by Stop, as a killed server would.
class OwnXServer {
public:
    OwnXServer();
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // ":N", or empty when the server did not start; IsMissing then says whether Xvfb is not
    // installed.
    const std::string& Name() const { return m_name; }
    bool IsMissing();
    void Stop();
    // Points SDL (and Xlib) of this process at the server.
    void UseForSdl() const;

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// In a test or its SetUp: skips it when Xvfb is not installed, fails it when the server did not
// start.
#define QV_REQUIRE_X_SERVER(server)                                                                            \
    do {                                                                                                       \
        if ((server).Name().empty()) {                                                                         \
            if ((server).IsMissing())                                                                          \
                GTEST_SKIP() << "Xvfb is not installed";                                                       \
            FAIL() << "Xvfb did not start";                                                                    \
        }                                                                                                      \
    } while (0)
