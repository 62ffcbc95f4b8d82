// Which DISPLAY names put the X server on a host of its own.
#include <gtest/gtest.h>

#include "display_name.h"

TEST(DisplayNamesHost, TellsHostsFromLocalDisplays) {
    struct Case {
        const char* display;
        bool host;
    };
    // Names whose part before the display number is empty, "unix" or a path count as local, as do
    // a null or empty name and one with no display number at all; any other host part, IPv6
    // included, counts as a host.
    const Case cases[] = {
        {nullptr, false},           {"", false},           {":0", false},
        {":1.0", false},            {"unix:0", false},     {"unix/:0", false},
        {"/tmp/launch/org:0", false}, {"localhost:10.0", true}, {"tcp/localhost:0", true},
        {"server.example:0", true}, {"192.168.1.4:0", true}, {"[::1]:0", true},
        {"host::0", true},          {"nonsense", false},
    };
    // Each failure names its case, with "(none)" in place of a null name, which the stream cannot
    // print.
    for (const auto& c : cases) EXPECT_EQ(DisplayNamesHost(c.display), c.host) << (c.display ? c.display : "(none)");
}
