// Starting mutter in a D-Bus session of its own, as the user's session would, and driving its
// seat through org.gnome.Mutter.RemoteDesktop.
#include "headless_mutter.h"

#include "x_client.h"

#include <gio/gio.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace {

constexpr const char* kRemoteDesktop = "org.gnome.Mutter.RemoteDesktop";

// Takes a GError's message and frees it.
std::string Message(GError* error) {
    std::string message = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return message;
}

}  // namespace

HeadlessMutter::HeadlessMutter() {
    Launch();
    const std::string address = runtime_.File("bus-address");
    try {
        if (!WaitUntil([&] { return std::filesystem::exists(address) && std::filesystem::exists(SocketPath()); }, std::chrono::seconds(60)))
            throw std::runtime_error("mutter did not start: " + ReadFile(runtime_.File("mutter.log")));
        std::string busAddress = ReadFile(address);
        busAddress.erase(busAddress.find_last_not_of('\n') + 1);
        Connect(busAddress);
        CallSession("Start", nullptr);
    } catch (const std::runtime_error&) {
        Stop();
        throw;
    }
}

// Starts dbus-run-session with mutter in it, in a process group of its own, so that the bus and
// mutter end with it, and with an environment of its own, so that nothing of the test's (such as
// umockdev's preload) reaches mutter. The session's bus address comes back through a file,
// written whole before it is named.
void HeadlessMutter::Launch() {
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ > 0) return;
    setpgid(0, 0);
    if (chdir(runtime_.Path().c_str()) != 0) _exit(126);
    int log = open("mutter.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    const std::string runtime = "XDG_RUNTIME_DIR=" + runtime_.Path(), home = "HOME=" + runtime_.Path();
    const std::string monitor = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const std::string script = "echo \"$DBUS_SESSION_BUS_ADDRESS\" >bus-address.new && mv bus-address.new bus-address && "
                               "exec mutter --headless --wayland --no-x11 --virtual-monitor " +
                               monitor + " --wayland-display " + kSocket;
    char* envp[] = {const_cast<char*>("PATH=/usr/local/bin:/usr/bin:/bin"), const_cast<char*>(runtime.c_str()),
                    const_cast<char*>(home.c_str()), const_cast<char*>("GSETTINGS_BACKEND=memory"), nullptr};
    execle("/usr/bin/dbus-run-session", "dbus-run-session", "--", "/bin/sh", "-c", script.c_str(), nullptr, envp);
    _exit(127);
}

// Connects to the session's bus and makes a remote desktop session, which lasts while the
// connection does; the service may come a moment after the Wayland socket.
void HeadlessMutter::Connect(const std::string& address) {
    GError* error = nullptr;
    const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    bus_ = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, &error);
    if (!bus_) throw std::runtime_error("cannot connect to mutter's D-Bus session: " + Message(error));
    std::string failure;
    const bool made = WaitUntil(
        [&] {
            GVariant* reply = g_dbus_connection_call_sync(bus_, kRemoteDesktop, "/org/gnome/Mutter/RemoteDesktop", kRemoteDesktop,
                                                          "CreateSession", nullptr, G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1,
                                                          nullptr, &error);
            if (!reply) {
                failure = Message(error);
                error = nullptr;
                return false;
            }
            const gchar* path = nullptr;
            g_variant_get(reply, "(&o)", &path);
            session_ = path;
            g_variant_unref(reply);
            return true;
        },
        std::chrono::seconds(60));
    if (!made) throw std::runtime_error("mutter made no remote desktop session: " + failure);
}

HeadlessMutter::~HeadlessMutter() { Stop(); }

void HeadlessMutter::Stop() {
    if (bus_) g_object_unref(bus_);
    bus_ = nullptr;
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void HeadlessMutter::CallSession(const char* method, GVariant* parameters) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus_, kRemoteDesktop, session_.c_str(), "org.gnome.Mutter.RemoteDesktop.Session",
                                                  method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) throw std::runtime_error(std::string("mutter's remote desktop session refused ") + method + ": " + Message(error));
    g_variant_unref(reply);
}

void HeadlessMutter::Key(std::uint32_t code, bool pressed) { CallSession("NotifyKeyboardKeycode", g_variant_new("(ub)", code, pressed)); }

void HeadlessMutter::Move(double dx, double dy) { CallSession("NotifyPointerMotionRelative", g_variant_new("(dd)", dx, dy)); }

void HeadlessMutter::Button(std::uint32_t code, bool pressed) {
    CallSession("NotifyPointerButton", g_variant_new("(ib)", static_cast<gint32>(code), pressed));
}
