// The one thin C++ layer over the Tcl/Tk 8.6 C API. Every call is a vector of
// words handed to Tcl_EvalObjv at global level, never script text, so data
// such as a strategy named "[exec rm -rf ~]" reaches Tk as those characters.
//
//   tk::Interp tk;                                   // Tcl + Tk on $DISPLAY
//   tk.call({"wm", "title", ".", title});            // four words
//   tk::Command cmd = tk.create_command([&] { count(); });
//   tk.call({"bind", ".", "<Escape>", cmd.name()});
//
// Texts are UTF-8 on this side in both directions, NUL and characters above
// U+FFFF included; Tcl gets its own form of them (tk/tcl_text.h).
//
// Call only from the thread that made the interpreter. Only this directory
// includes tcl.h and tk.h.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

struct Tcl_Interp;
struct Tcl_Obj;

namespace quorvel::tk {

// Error: a Tcl call that failed; message() is the interpreter's result.
// error_info() is Tcl's errorInfo (the message and the Tcl call chain) when
// the interpreter gave one, else "". what() is the message up to a NUL that
// it may hold; message() is all of it.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message), message_(message) {}
  explicit Error(const char* message) : Error(std::string(message)) {}
  Error(const std::string& message, std::string error_info)
      : std::runtime_error(message), message_(message), error_info_(std::move(error_info)) {}
  [[nodiscard]] const std::string& message() const { return message_; }
  [[nodiscard]] const std::string& error_info() const { return error_info_; }

 private:
  std::string message_;
  std::string error_info_;
};

// CharacterType: the types that hold a character rather than a number.
template <class T>
concept CharacterType =
    std::same_as<T, char> || std::same_as<T, signed char> || std::same_as<T, unsigned char> ||
    std::same_as<T, wchar_t> || std::same_as<T, char8_t> || std::same_as<T, char16_t> ||
    std::same_as<T, char32_t>;

// Obj: one counted reference to a Tcl_Obj. Copying shares the object.
// Texts are UTF-8 on this side: the text constructors hand Tcl its own form
// of them and str() gives UTF-8 back (see tk/tcl_text.h), so NUL and
// characters above U+FFFF cross whole.
class Obj {
 public:
  Obj();                          // the empty string
  Obj(std::string_view text);     // NOLINT: implicit, so words read naturally
  Obj(const char* text);          // NOLINT
  Obj(const std::string& text);   // NOLINT
  Obj(int value);                 // NOLINT
  Obj(long long value);           // NOLINT
  Obj(double value);              // NOLINT
  // Other integer types (std::size_t, long, unsigned) would be ambiguous
  // between int, long long and double; they all become a Tcl wide integer.
  // An unsigned value above LLONG_MAX has no such integer: it throws Error
  // rather than wrap to a negative one.
  template <std::integral T>
    requires(!std::same_as<T, int> && !std::same_as<T, long long> && !std::same_as<T, bool> &&
             !CharacterType<T>)
  Obj(T value) : Obj(wide(value)) {}  // NOLINT
  // A character is no number, and a word of one character is a text:
  // Obj('x') would be the text "120". Write Obj("x") or Obj(std::string(1, c)).
  template <CharacterType T>
  Obj(T) = delete;
  Obj(const Obj& other);
  Obj(Obj&& other) noexcept;
  Obj& operator=(Obj other) noexcept;
  ~Obj();

  // list(): a Tcl list of the given words, e.g. a font or a padding pair:
  // Obj::list({"Helvetica Neue", 14, "bold"}), Obj::list({10, 6}).
  static Obj list(std::initializer_list<Obj> items);
  static Obj list(const std::vector<Obj>& items);

  [[nodiscard]] std::string str() const;  // the string form
  [[nodiscard]] Tcl_Obj* get() const { return obj_; }
  // adopt(): takes a new reference to `obj` (which may have refcount 0).
  static Obj adopt(Tcl_Obj* obj);

  // elements(): the words of this object read as a Tcl list; throws Error
  // when it is not a list. Obj("a {b c}").elements() gives "a" and "b c".
  [[nodiscard]] std::vector<Obj> elements() const;
  // to_int() / to_double() / to_bool(): the value read as Tcl reads a
  // number or a boolean ("yes", "0", ...); throw Error when it is none.
  [[nodiscard]] long long to_int() const;
  [[nodiscard]] double to_double() const;
  [[nodiscard]] bool to_bool() const;

 private:
  struct Adopt {};
  Obj(Adopt, Tcl_Obj* obj);
  template <std::integral T>
  static long long wide(T value) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(long long)) {
      if (value > static_cast<T>(std::numeric_limits<long long>::max())) {
        throw Error("integer too large for Tcl: " + std::to_string(value));
      }
    }
    return static_cast<long long>(value);
  }
  Tcl_Obj* obj_;
};

using Args = std::vector<std::string>;  // a command's words after its name

class Interp;
namespace detail {
struct InterpState;  // what outlives an Interp: lets handles see it is gone
}  // namespace detail

// Command: a Tcl command that runs a C++ callback, owned by this handle
// (move-only). Destroying or reset()ting the handle deletes the command and
// frees the callback; so does deleting the interpreter. A command made with
// Interp::create_command(..., owner_window) is also deleted when that window
// is destroyed.
class Command {
 public:
  Command() = default;
  Command(Command&& other) noexcept;
  Command& operator=(Command&& other) noexcept;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  ~Command();

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] bool alive() const;  // false once the Tcl command is gone
  void reset();

 private:
  friend class Interp;
  struct State;
  std::shared_ptr<State> state_;
  std::string name_;
};

// Pending: a one-shot idle or timer callback. cancel() stops it if it has not
// run; after it ran (also when it threw) cancel() does nothing. Dropping the
// handle leaves the callback scheduled.
class Pending {
 public:
  Pending() = default;
  void cancel();
  [[nodiscard]] bool pending() const;

 private:
  friend class Interp;
  struct State;
  std::shared_ptr<State> state_;
};

// StringVar / BoolVar: own one uniquely named global Tcl variable, unset when
// the object is destroyed. name() goes into -textvariable / -variable.
// Either may outlive its Interp: then get() and set() throw Error and the
// destructor does nothing. A widget still linked to the variable may set it
// again after the unset (Tk keeps its -textvariable alive).
class StringVar {
 public:
  explicit StringVar(Interp& interp, std::string_view initial = "");
  StringVar(const StringVar&) = delete;
  StringVar& operator=(const StringVar&) = delete;
  ~StringVar();
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] std::string get() const;
  void set(std::string_view value);

 private:
  std::string name_;
  std::shared_ptr<detail::InterpState> state_;
};

class BoolVar {
 public:
  explicit BoolVar(Interp& interp, bool initial = false);
  BoolVar(const BoolVar&) = delete;
  BoolVar& operator=(const BoolVar&) = delete;
  ~BoolVar();
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] bool get() const;
  void set(bool value);

 private:
  std::string name_;
  std::shared_ptr<detail::InterpState> state_;
};

// Lifeline: tells an object that holds an Interp& whether that interpreter
// still stands, so that its destructor touches nothing once it is gone.
// Copyable and cheap; it may outlive the Interp. alive() is true while calls
// through the Interp are safe to make (they may still throw Error); it turns
// false inside the Interp's destructor once the Tcl interpreter is deleted,
// before the objects kept with windows are freed, and stays false.
//
//   Key::~Key() { if (life_.alive()) tk_.call({"destroy", path_}); }
class Lifeline {
 public:
  [[nodiscard]] bool alive() const;

 private:
  friend class Interp;
  std::shared_ptr<const detail::InterpState> state_;
};

// MessageBox: the words of one tk_messageBox call; empty fields are left out.
struct MessageBox {
  std::string icon = "info";   // info, warning, error, question
  std::string type = "ok";     // ok, okcancel, yesno, ...
  std::string title;
  std::string message;
  std::string parent;          // window path, e.g. "."
};

// Interp: a Tcl interpreter with Tk loaded, owning its main window ".".
class Interp {
 public:
  // Creates Tcl and Tk. Throws Error when Tk cannot start (no display).
  // Background errors are written to standard error instead of Tk's dialog.
  // `app_name`, when given, is the application's name (`tk appname`), and
  // Tk makes the main window's class of it, first letter upper case and the
  // rest lower case: Interp("quorvel") gives the class "Quorvel", which
  // window managers show. Without it the application is "tk", class "Tk".
  explicit Interp(std::string_view app_name = {});
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;
  // Deletes the interpreter: destroys its windows and frees every callback.
  ~Interp();

  [[nodiscard]] Tcl_Interp* interp() const { return interp_; }

  // lifeline(): a token that tells whether this interpreter still stands.
  [[nodiscard]] Lifeline lifeline() const;

  // call(): runs one command given as words, at global level; returns the
  // result as text. Throws Error with the interpreter's result on failure,
  // and also once the interpreter is being deleted.
  std::string call(std::initializer_list<Obj> words);
  std::string call(const std::vector<Obj>& words);
  // call_obj(): as call(), the result as an Obj (for lists).
  Obj call_obj(const std::vector<Obj>& words);

  // create_command(): registers `fn` as a new uniquely named command. The
  // words after the command name reach `fn` as Args; a handler's result
  // becomes the command's result. A C++ exception becomes a Tcl error with the
  // exception's message: all of an Error's message(), the what() of any
  // other (which ends at a NUL). With `owner_window` (a window path) the
  // command is deleted when that window is destroyed.
  // The command lives as long as the returned handle: a dropped handle
  // deletes it at once.
  [[nodiscard]] Command create_command(std::function<void()> fn,
                                       std::string_view owner_window = {});
  [[nodiscard]] Command create_command(std::function<void(const Args&)> fn,
                                       std::string_view owner_window = {});
  [[nodiscard]] Command create_command_returning(std::function<std::string(const Args&)> fn,
                                                 std::string_view owner_window = {});

  // bind(): binds `sequence` on `window` to `fn`, replacing an earlier
  // binding of that sequence there. The command is owned by the window, so a
  // closed window drops its handler; keep the returned handle as long as the
  // binding should work. tk.bind(".", "<Escape>", [&] { undo(); });
  [[nodiscard]] Command bind(std::string_view window, std::string_view sequence,
                            std::function<void()> fn);

  // after_idle() / after(): one-shot callbacks at the next idle moment or after
  // `ms` milliseconds. An exception they throw is reported as a background
  // error (standard error) and the loop goes on.
  Pending after_idle(std::function<void()> fn);
  Pending after(int ms, std::function<void()> fn);

  // message_box(): shows the box through the tk_messageBox command (which
  // tests replace) and returns its answer ("ok", "yes", ...).
  std::string message_box(const MessageBox& box);

  // focus(): the path of the window with the keyboard focus, or "".
  [[nodiscard]] std::string focus();

  // new_window_path(): a path under `parent` that no window has yet, made of
  // `stem` and a number: new_window_path(".", "editor") == ".!editor3".
  [[nodiscard]] std::string new_window_path(std::string_view parent, std::string_view stem);

  // keep_with_window(): hands `object` to the window `path` and returns it.
  // The object lives until that window is destroyed, and is freed at the next
  // idle moment after that, never inside the event that destroyed the window
  // (which may still be running one of the object's own methods); or when
  // the interpreter goes, after every window is gone, when calls into it
  // throw Error. Throws Error (freeing the object) when no window has that
  // path.
  //   auto& editor = tk.keep_with_window(path, std::make_unique<Editor>(...));
  template <class T>
  T& keep_with_window(std::string_view path, std::unique_ptr<T> object) {
    T& kept = *object;
    keep_object_with_window(path, std::shared_ptr<void>(std::move(object)));
    return kept;
  }

  // report_background_error(): writes `message` to standard error as a
  // background error would be; used by callbacks that run outside Tcl frames.
  void report_background_error(std::string_view message);

  // main_loop(): processes events until the main window is destroyed or
  // quit() is called. A quit() made while no loop runs ends the next
  // main_loop() at once.
  void main_loop();
  // quit(): asks main_loop() to return once the event being handled is done;
  // no window is destroyed. tk.call({"menu", ..., "-command", exit.name()})
  // with exit = tk.create_command([&] { tk.quit(); }).
  void quit();
  // update(): processes all pending events and idle callbacks, then returns.
  void update();

 private:
  friend class StringVar;
  friend class BoolVar;
  // schedule(): a Pending for `fn`, registered with this interpreter; the
  // caller hands it to Tcl's idle or timer queue.
  Pending schedule(std::function<void()> fn);
  void keep_object_with_window(std::string_view path, std::shared_ptr<void> object);

  Tcl_Interp* interp_ = nullptr;
  std::shared_ptr<detail::InterpState> state_;
  bool quit_requested_ = false;  // set by quit(), cleared when main_loop() returns
};

}  // namespace quorvel::tk
