#pragma once

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/notifications/notification_facility.h"

namespace kestrow::testing {

// A notification facility that records every call, can be told to fail, and lets a test play the
// user's responses.
class FakeNotificationFacility final : public platform::NotificationFacility {
 public:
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

  QCoro::Task<std::optional<bool>> initialize(platform::NotificationSettings settings,
                                              ResponseCallback onResponse) override {
    Initialized call;
    call.settings = settings;
    calls.push_back(std::move(call));
    if (failInitialize) throw std::runtime_error("initialize failed");
    _onResponse = std::move(onResponse);
    co_return true;
  }

  QCoro::Task<std::optional<bool>> requestPermissions(platform::NotificationPermissions permissions) override {
    PermissionsRequested call;
    call.permissions = permissions;
    calls.push_back(std::move(call));
    if (failPermissions) throw std::runtime_error("permission request failed");
    co_return false;  // refused: the service must not care
  }

  QCoro::Task<> show(int id, std::string title, std::string body, std::string payload,
                     platform::NotificationDetails details) override {
    Shown call;
    call.id = id;
    call.title = std::move(title);
    call.body = std::move(body);
    call.payload = std::move(payload);
    call.details = std::move(details);
    calls.push_back(std::move(call));
    if (failShow) throw std::runtime_error("show failed");
    co_return;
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
  bool failInitialize = false;
  bool failPermissions = false;
  bool failShow = false;

 private:
  ResponseCallback _onResponse;
};

}  // namespace kestrow::testing
