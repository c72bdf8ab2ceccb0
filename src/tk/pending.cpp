// Pending: one-shot idle and timer callbacks that free their closure after
// running, after throwing, or when cancelled, whichever comes first.
#include "tk/tk.h"

#include <exception>
#include <string>

#include "tk/state.h"

namespace quorvel::tk {

struct Pending::State : detail::Scheduled {};

namespace detail {
namespace {

// Unhooks `item` from its owner; the returned reference keeps it alive while
// the caller finishes with it.
std::shared_ptr<Scheduled> unhook(Scheduled& item) {
  std::shared_ptr<Scheduled> keep;
  if (item.owner != nullptr) {
    auto found = item.owner->pending.find(&item);
    if (found != item.owner->pending.end()) {
      keep = std::move(found->second);
      item.owner->pending.erase(found);
    }
  }
  item.scheduled = false;
  item.timer = nullptr;
  item.owner = nullptr;
  return keep;
}

void run_scheduled(ClientData data) {
  auto& item = *static_cast<Scheduled*>(data);
  std::shared_ptr<Scheduled> keep = unhook(item);
  // Marked as run before it runs, so a cancel() from inside does nothing;
  // the local copy frees the closure on every way out of this function.
  std::function<void()> fn = std::move(item.fn);
  item.fn = nullptr;
  try {
    fn();
  } catch (const Error& e) {
    write_background_error(e.message(), e.error_info());
  } catch (const std::exception& e) {
    write_background_error(e.what(), {});
  } catch (...) {
    write_background_error("unknown C++ exception in a deferred callback", {});
  }
}

}  // namespace

namespace {

// enlist(): makes `item` a scheduled callback of `state` running `fn`; the
// state keeps it until it runs or is cancelled.
void enlist(InterpState& state, const std::shared_ptr<Scheduled>& item, std::function<void()> fn) {
  item->fn = std::move(fn);
  item->owner = &state;
  item->scheduled = true;
  state.pending.emplace(item.get(), item);
}

}  // namespace

std::shared_ptr<Scheduled> schedule_idle(InterpState& state, std::function<void()> fn) {
  auto item = std::make_shared<Scheduled>();
  enlist(state, item, std::move(fn));
  Tcl_DoWhenIdle(run_scheduled, item.get());
  return item;
}

void cancel_scheduled(Scheduled& item) {
  if (!item.scheduled) {
    return;
  }
  if (item.timer != nullptr) {
    Tcl_DeleteTimerHandler(item.timer);
  } else {
    Tcl_CancelIdleCall(run_scheduled, &item);
  }
  std::shared_ptr<Scheduled> keep = unhook(item);
  // Freed last: the closure's destructors may schedule or cancel others.
  std::function<void()> fn = std::move(item.fn);
  item.fn = nullptr;
}

}  // namespace detail

void Pending::cancel() {
  if (state_) {
    detail::cancel_scheduled(*state_);
  }
}

bool Pending::pending() const { return state_ && state_->scheduled; }

Pending Interp::after_idle(std::function<void()> fn) {
  Pending handle = schedule(std::move(fn));
  Tcl_DoWhenIdle(detail::run_scheduled, handle.state_.get());
  return handle;
}

Pending Interp::after(int ms, std::function<void()> fn) {
  Pending handle = schedule(std::move(fn));
  handle.state_->timer =
      Tcl_CreateTimerHandler(ms < 0 ? 0 : ms, detail::run_scheduled, handle.state_.get());
  return handle;
}

Pending Interp::schedule(std::function<void()> fn) {
  Pending handle;
  handle.state_ = std::make_shared<Pending::State>();
  detail::enlist(*state_, handle.state_, std::move(fn));
  return handle;
}

}  // namespace quorvel::tk
