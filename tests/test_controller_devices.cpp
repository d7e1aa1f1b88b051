// Which input devices are taken for controllers, from recorded descriptions
// of each kind a player's machine has.

#include "platform/posix_controller_devices.h"

#include "controllers/fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

InputDeviceDescription recorded(const std::string &name) {
    const DeviceFixture fixture = read_device_fixture(CONTROLLERS_DIR "/" + name + ".txt");
    EXPECT_EQ(fixture.error, "");
    return fixture.description;
}

} // namespace

TEST(ControllerDevices, GamepadsAreTakenAndNothingElse) {
    const struct {
        const char *fixture;
        bool gamepad;
    } cases[] = {
        {"xbox_style_hat", true}, {"dpad_buttons", true},  {"handheld_builtin", true},
        {"virtual_pad", true},    {"keyboard", false},     {"mouse", false},
        {"touchpad", false},      {"flight_stick", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(is_gamepad(recorded(c.fixture)), c.gamepad) << c.fixture;
}

// A controller service that presents the handheld's controls as its virtual
// pad lists the physical ones to be left alone; or names only the ones to
// use.
TEST(ControllerDevices, TheEnvironmentsListsAreHonoured) {
    const InputDeviceDescription handheld = recorded("handheld_builtin"); // 1d79:0a01
    const InputDeviceDescription virtual_pad = recorded("virtual_pad");   // 28de:11ff
    const struct {
        const char *ignore, *except;
        bool handheld_ignored, virtual_ignored;
    } cases[] = {
        {nullptr, nullptr, false, false},
        {"", "", false, false},
        {"0x1d79/0x0a01", nullptr, true, false},
        {"0x045e/0x028e,0x1D79/0x0A01", nullptr, true, false},
        {"0x1d79/0x0a02,0x1d78/0x0a01", nullptr, false, false},
        {"0x28de/0x11ff,nonsense,0x1d79/0x0a01,", nullptr, true, true},
        {"7545/2561", nullptr, true, false}, // decimal, as game libraries read it
        {nullptr, "0x28de/0x11ff", true, false},
        {"0x28de/0x11ff", "0x28de/0x11ff", true, false}, // the list of those to use wins
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("ignore ") + (c.ignore ? c.ignore : "unset") + ", except " +
                     (c.except ? c.except : "unset"));
        EXPECT_EQ(ignored_by_environment(handheld, c.ignore, c.except), c.handheld_ignored);
        EXPECT_EQ(ignored_by_environment(virtual_pad, c.ignore, c.except), c.virtual_ignored);
    }
}
