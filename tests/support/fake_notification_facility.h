#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/notifications/notification_facility.h"

namespace kestrow::testing {

// A notification facility that records every call, can be told to fail, and lets a test play the
// user's responses. A test that checks the order of calls across several fakes gives each the
// same journal, where every call is written down by name as well. A test on the real desktop
// hands it the real facility, which then gets every call too: the fake only records.
class FakeNotificationFacility final : public platform::NotificationFacility {
 public:
  explicit FakeNotificationFacility(std::shared_ptr<platform::NotificationFacility> forwardTo = nullptr)
      : _forwardTo(std::move(forwardTo)) {}

  struct Initialized {
    platform::NotificationSettings settings{};
    bool operator==(const Initialized&) const = default;
  };
  struct PermissionsRequested {
    platform::NotificationPermissions permissions{};
    bool operator==(const PermissionsRequested&) const = default;
  };
  struct Shown {
    int id = 0;
    std::string title{};
    std::string body{};
    std::string payload{};
    platform::NotificationDetails details{};
    bool operator==(const Shown&) const = default;
  };
  using Call = std::variant<Initialized, PermissionsRequested, Shown>;

  // Each call is recorded as it is made; what it answers comes through its task.
  QCoro::Task<std::optional<bool>> initialize(platform::NotificationSettings settings,
                                              ResponseCallback onResponse) override {
    calls.emplace_back(Initialized{settings});
    note("notifications.initialize");
    return answerInitialize(std::move(settings), std::move(onResponse));
  }

  QCoro::Task<std::optional<bool>> requestPermissions(platform::NotificationPermissions permissions) override {
    calls.emplace_back(PermissionsRequested{permissions});
    note("notifications.requestPermissions");
    return answerPermissions(permissions);
  }

  QCoro::Task<> show(int id, std::string title, std::string body, std::string payload,
                     platform::NotificationDetails details) override {
    calls.emplace_back(Shown{id, title, body, payload, details});
    note("notifications.show");
    return answerShow(id, std::move(title), std::move(body), std::move(payload), std::move(details));
  }

  // The user responds to a notification, as the desktop would report it.
  void respond(platform::NotificationResponse response = {}) {
    if (_onResponse) _onResponse(response);
  }

  std::vector<Shown> shown() const {
    std::vector<Shown> result;
    for (const auto& call : calls) {
      if (const auto* shownCall = std::get_if<Shown>(&call)) result.push_back(*shownCall);
    }
    return result;
  }

  std::vector<Call> calls{};
  std::vector<std::string>* journal = nullptr;
  // Awaited before a post completes, e.g. to make it take a while of virtual time.
  std::function<QCoro::Task<>()> showDelay{};
  bool failInitialize = false;
  bool failPermissions = false;
  bool failShow = false;

 private:
  QCoro::Task<std::optional<bool>> answerInitialize(platform::NotificationSettings settings,
                                                    ResponseCallback onResponse) {
    if (failInitialize) throw std::runtime_error("initialize failed");
    if (_forwardTo) co_return co_await _forwardTo->initialize(std::move(settings), std::move(onResponse));
    _onResponse = std::move(onResponse);
    co_return true;
  }

  QCoro::Task<std::optional<bool>> answerPermissions(platform::NotificationPermissions permissions) {
    if (failPermissions) throw std::runtime_error("permission request failed");
    if (_forwardTo) co_return co_await _forwardTo->requestPermissions(permissions);
    co_return false;  // refused: the service must not care
  }

  QCoro::Task<> answerShow(int id, std::string title, std::string body, std::string payload,
                           platform::NotificationDetails details) {
    if (showDelay) co_await showDelay();
    if (failShow) throw std::runtime_error("show failed");
    if (_forwardTo) {
      co_await _forwardTo->show(id, std::move(title), std::move(body), std::move(payload), std::move(details));
    }
  }

  void note(const char* what) {
    if (journal != nullptr) journal->push_back(what);
  }

  std::shared_ptr<platform::NotificationFacility> _forwardTo;
  ResponseCallback _onResponse;
};

}  // namespace kestrow::testing
