#include "support/gui_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace quorvel::testing {

// PrivateDisplay: an Xvfb of this test's own, found through PATH. Xvfb picks
// a free display number itself (-displayfd) and writes it once it accepts
// connections, so parallel tests never race for a number.
class GuiTest::PrivateDisplay {
 public:
  // start(): the running server, or null when Xvfb cannot be run at all.
  static std::unique_ptr<PrivateDisplay> start() {
    int fds[2];
    if (pipe(fds) != 0) {
      return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Xvfb chatters about /tmp/.X11-unix ownership; none of it is ours.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The read end is closed first: when it is fd 3 itself, closing it after
    // the dup2 would close the write end that Xvfb reports on.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    std::string words[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
                           "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      return nullptr;
    }
    auto display = std::unique_ptr<PrivateDisplay>(new PrivateDisplay(pid));
    display->number_ = read_number(fds[0]);
    close(fds[0]);
    if (display->number_.empty()) {
      throw std::runtime_error("Xvfb started but reported no display");
    }
    return display;
  }

  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  ~PrivateDisplay() {
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }

  [[nodiscard]] std::string name() const { return ":" + number_; }

 private:
  explicit PrivateDisplay(pid_t pid) : pid_(pid) {}

  static std::string read_number(int fd) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
        break;
      }
      char buffer[32];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) {
        break;  // Xvfb exited without a display
      }
      text.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(0, end);
  }

  pid_t pid_;
  std::string number_;
};

GuiTest::GuiTest() = default;
GuiTest::~GuiTest() = default;

void GuiTest::SetUp() {
  // HOME first: the code under test may read it as soon as Tk is up.
  home_ = std::make_unique<TempHome>();
  display_env_ = std::make_unique<ScopedEnv>("DISPLAY");
  if (std::getenv("QUORVEL_SHARED_DISPLAY") == nullptr) {
    // One server for the whole process: Tk keeps its display connection
    // open across interpreters, so a server stopped after one test would
    // take every later test of the same process down with it. CTest runs
    // each test in a process of its own, so each still gets its own server.
    static const std::unique_ptr<PrivateDisplay> display = PrivateDisplay::start();
    if (display) {
      display_env_->set(display->name());
    }
  }

  try {
    interp_ = std::make_unique<tk::Interp>();
  } catch (const tk::Error& e) {
    FAIL() << "Tk could not start (run the tests under xvfb-run -a): " << e.what();
  }
  recorder_ = interp_->create_command_returning([this](const tk::Args& args) {
    Box box;
    // tk_messageBox takes option-value pairs; anything else is not ours to judge.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
      const std::string& option = args[i];
      const std::string& value = args[i + 1];
      if (option == "-icon") box.icon = value;
      else if (option == "-type") box.type = value;
      else if (option == "-title") box.title = value;
      else if (option == "-message") box.message = value;
      else if (option == "-parent") box.parent = value;
    }
    boxes_.push_back(box);
    if (on_box) {
      on_box(boxes_.back());
    }
    return box_answer;
  });
  // An alias replaces tk_messageBox whether or not Tk has loaded its own yet.
  interp_->call({"interp", "alias", "", "::tk_messageBox", "", recorder_.name()});
}

void GuiTest::TearDown() {
  recorder_.reset();
  interp_.reset();
  display_env_.reset();
  home_.reset();
}

tk::Interp& GuiTest::tk() {
  if (!interp_) {
    throw std::logic_error("GuiTest::tk() outside SetUp..TearDown");
  }
  return *interp_;
}

const std::filesystem::path& GuiTest::home() const { return home_->path(); }

const std::vector<GuiTest::Box>& GuiTest::boxes() const { return boxes_; }

std::string GuiTest::cget(const std::string& path, const std::string& option) {
  return tk().call({path, "cget", option});
}

std::string GuiTest::var(const std::string& name) { return tk().call({"set", name}); }

std::vector<GuiTest::CanvasItem> GuiTest::canvas_items(const std::string& canvas) {
  std::vector<CanvasItem> items;
  // `find all` lists the items from the lowest to the highest in the stack.
  for (const tk::Obj& id : tk().call_obj({canvas, "find", "all"}).elements()) {
    CanvasItem item;
    item.type = tk().call({canvas, "type", id});
    for (const tk::Obj& c : tk().call_obj({canvas, "coords", id}).elements()) {
      item.coords.push_back(c.to_double());
    }
    // Each entry: name, database name, class, default, current value.
    for (const tk::Obj& option : tk().call_obj({canvas, "itemconfigure", id}).elements()) {
      std::vector<tk::Obj> fields = option.elements();
      if (fields.size() == 5) {
        item.options[fields[0].str()] = fields[4].str();
      }
    }
    items.push_back(std::move(item));
  }
  return items;
}

void GuiTest::update() { tk().update(); }

void GuiTest::wait_ms(int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    tk().update();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  tk().update();
}

void GuiTest::take_focus(const std::string& path) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    tk().call({"focus", "-force", path});
    update();
    if (tk().focus() == path) return;
    wait_ms(10);
  }
  ADD_FAILURE() << "the keyboard focus never reached " << path;
}

bool GuiTest::exists(const std::string& path) {
  return tk().call_obj({"winfo", "exists", path}).to_bool();
}

std::vector<std::string> GuiTest::children(const std::string& path) {
  return list(tk().call({"winfo", "children", path}));
}

std::vector<std::string> GuiTest::list(const std::string& tcl_list) {
  std::vector<std::string> result;
  for (const tk::Obj& item : tk::Obj(tcl_list).elements()) {
    result.push_back(item.str());
  }
  return result;
}

}  // namespace quorvel::testing
