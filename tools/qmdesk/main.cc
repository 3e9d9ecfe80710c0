// qmdesk: the desktop served to a browser on this machine.
//
//   qmdesk --company PATH|URI [--user ID] [--port N]
//          [--open PROGID [--key KEY]]
//          [--resources DIR]
//
// Signs the user on to the company, runs the desktop on this (the UI)
// thread and serves it on 127.0.0.1 only. The address with the run's token
// is printed once on standard output; nothing else ever shows the token.
// SIGINT or SIGTERM ends the run. --help (-h) prints the usage.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "desktop_app.h"

namespace {

const char kUsage[] =
    "usage: qmdesk --company PATH|URI [--user ID] [--port N]\n"
    "              [--open PROGID [--key KEY]] [--resources DIR] [--program-folder DIR]\n"
    "              [--update-ca-bundle FILE] [--update-service HTTPS-ADDRESS]\n"
    "              [--update-signing-key PEM-FILE]\n";

// resources/ beside the build's bin/ (where the language libraries are).
std::string DefaultResources(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0);
  return (exe.parent_path().parent_path() / "resources").string();
}

// User IDs are kept in upper case: `admin` signs on as ADMIN.
void UpperCaseId(std::string* id) {
  for (char& c : *id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

int main(int argc, char** argv) {
  qmdesk::AppOptions options;
  options.resources = DefaultResources(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string port;
    bool ok = true;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--company") ok = value(&options.settings.company);
    else if (arg == "--user") ok = value(&options.settings.user);
    else if (arg == "--open") ok = value(&options.open);
    else if (arg == "--key") ok = value(&options.key);
    else if (arg == "--resources") ok = value(&options.resources);
    else if (arg == "--program-folder") ok = value(&options.settings.program_folder);
    else if (arg == "--update-ca-bundle") ok = value(&options.settings.update_ca_bundle);
    else if (arg == "--update-service") ok = value(&options.settings.update_service);
    else if (arg == "--update-signing-key") ok = value(&options.settings.update_signing_key);
    else if (arg == "--port") {
      ok = value(&port);
      try {
        options.port = ok ? std::stoi(port) : 0;
      } catch (const std::exception&) {
        ok = false;
      }
      ok = ok && options.port >= 0 && options.port <= 65535;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (options.settings.company.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  UpperCaseId(&options.settings.user);

  // Signals reach only the watcher thread, which ends the run.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // The address is printed as soon as the page is served, before the
  // screen asked for opens: a box it shows while it starts is answered there.
  options.serving = [](const std::string& url) { std::cout << "qmdesk: open " << url << std::endl; };
  qmdesk::DesktopApp app(options);
  // The watcher runs from the start, so a signal ends the run whatever the
  // UI thread waits for (a screen's start-up box included).
  std::thread watcher([&] {
    int signal = 0;
    sigwait(&signals, &signal);
    app.RequestStop();
  });
  watcher.detach();
  std::string error;
  if (!app.Start(&error)) {
    std::cerr << "qmdesk: " << error << "\n";
    return 1;
  }
  app.Run();
  return 0;
}
