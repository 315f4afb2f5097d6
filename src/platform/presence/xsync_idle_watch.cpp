#include "platform/presence/xsync_idle_watch.h"

#include <QSocketNotifier>

#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace kestrow::platform {
namespace {

xcb_sync_int64_t toXSync(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32U)),
          static_cast<std::uint32_t>(bits & 0xFFFFFFFFU)};
}

std::int64_t fromXSync(xcb_sync_int64_t value) {
  const auto bits = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(value.hi)) << 32U) | value.lo;
  return static_cast<std::int64_t>(bits);
}

// CreateAlarm and ChangeAlarm take the same attributes, in two types of the same shape.
template <typename Values>
Values alarmValues(std::uint32_t counter, std::int64_t value, std::uint32_t testType) {
  Values values{};
  values.counter = counter;
  values.valueType = XCB_SYNC_VALUETYPE_ABSOLUTE;
  values.value = toXSync(value);
  values.testType = testType;
  values.delta = toXSync(0);  // a comparison alarm with no delta turns inactive once it fires
  values.events = 1;
  return values;
}

// The IDLETIME system counter's id, or 0 when the server lists none. The list is read from the
// reply's bytes: libxcb's iterator pads each entry by its name alone, where the protocol pads the
// whole entry (counter, resolution, name length, name) to four bytes, so from the second entry on
// it reads the names two bytes off.
std::uint32_t findIdleCounter(xcb_connection_t* connection) {
  auto* reply = xcb_sync_list_system_counters_reply(connection, xcb_sync_list_system_counters(connection), nullptr);
  if (reply == nullptr) {
    return 0;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(reply);
  const std::size_t size = sizeof(xcb_generic_reply_t) + std::size_t{reply->length} * 4U;
  std::size_t at = sizeof(xcb_sync_list_system_counters_reply_t);
  constexpr std::size_t head = 4 + 8 + 2;  // counter, resolution, name length
  std::uint32_t found = 0;
  for (std::uint32_t i = 0; i < reply->counters_len && at + head <= size; ++i) {
    std::uint32_t counter = 0;
    std::uint16_t nameLength = 0;
    std::memcpy(&counter, bytes + at, sizeof counter);
    std::memcpy(&nameLength, bytes + at + 12, sizeof nameLength);
    if (at + head + nameLength > size) {
      break;
    }
    const std::string_view name(reinterpret_cast<const char*>(bytes + at + head), nameLength);
    if (name == "IDLETIME") {
      found = counter;
      break;
    }
    at += (head + nameLength + 3U) & ~std::size_t{3};
  }
  std::free(reply);  // NOLINT(cppcoreguidelines-no-malloc): xcb's replies are malloc'd
  return found;
}

}  // namespace

XSyncIdleWatch::XSyncIdleWatch(const std::string& display) {
  connection_ = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  if (xcb_connection_has_error(connection_) != 0) {
    closeConnection();
    return;
  }
  const auto* extension = xcb_get_extension_data(connection_, &xcb_sync_id);
  if (extension == nullptr || extension->present == 0) {
    closeConnection();
    return;
  }
  firstEvent_ = extension->first_event;
  // The client must say which version it speaks before using the extension; alarms are 3.0.
  auto* version = xcb_sync_initialize_reply(
      connection_, xcb_sync_initialize(connection_, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION), nullptr);
  if (version == nullptr) {
    closeConnection();
    return;
  }
  std::free(version);  // NOLINT(cppcoreguidelines-no-malloc)
  idleCounter_ = findIdleCounter(connection_);
  if (idleCounter_ == 0) {
    closeConnection();
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

XSyncIdleWatch::~XSyncIdleWatch() { closeConnection(); }

bool XSyncIdleWatch::available() const { return connection_ != nullptr; }

void XSyncIdleWatch::watch(std::chrono::milliseconds threshold, Away away, Back back) {
  stop();
  if (connection_ == nullptr || threshold.count() <= 0) {
    return;
  }
  threshold_ = threshold;
  away_ = std::move(away);
  back_ = std::move(back);
  watching_ = true;
  isAway_ = false;
  setAlarm(true);
}

void XSyncIdleWatch::stop() {
  watching_ = false;
  isAway_ = false;
  away_ = nullptr;
  back_ = nullptr;
  if (connection_ != nullptr && alarm_ != 0) {
    xcb_sync_destroy_alarm(connection_, alarm_);
    alarm_ = 0;
    xcb_flush(connection_);
    // A notify the server sent before the destroy arrived still comes; readEvents drops it, as
    // nothing watches.
  }
}

// Away: the counter's value reaches the threshold (a comparison, so a person idle for longer
// already is away at once). Back: the counter is at or below one millisecond less than the
// threshold, which, as the counter only grows while nothing happens, means input reset it; a
// comparison too, so input between the away notify and this request still counts.
void XSyncIdleWatch::setAlarm(bool forAway) {
  const std::int64_t threshold = threshold_.count();
  const std::int64_t value = forAway ? threshold : std::max<std::int64_t>(threshold - 1, 0);
  const std::uint32_t testType =
      forAway ? XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON : XCB_SYNC_TESTTYPE_NEGATIVE_COMPARISON;
  const std::uint32_t mask = XCB_SYNC_CA_COUNTER | XCB_SYNC_CA_VALUE_TYPE | XCB_SYNC_CA_VALUE |
                             XCB_SYNC_CA_TEST_TYPE | XCB_SYNC_CA_DELTA | XCB_SYNC_CA_EVENTS;
  if (alarm_ == 0) {
    alarm_ = xcb_generate_id(connection_);
    const auto values = alarmValues<xcb_sync_create_alarm_value_list_t>(idleCounter_, value, testType);
    xcb_sync_create_alarm_aux(connection_, alarm_, mask, &values);
  } else {
    // Changing an alarm makes it active again with the new trigger.
    const auto values = alarmValues<xcb_sync_change_alarm_value_list_t>(idleCounter_, value, testType);
    xcb_sync_change_alarm_aux(connection_, alarm_, mask, &values);
  }
  xcb_flush(connection_);
}

void XSyncIdleWatch::readEvents() {
  while (connection_ != nullptr) {
    xcb_generic_event_t* event = xcb_poll_for_event(connection_);
    if (event == nullptr) {
      break;
    }
    if ((event->response_type & 0x7FU) == static_cast<std::uint8_t>(firstEvent_ + XCB_SYNC_ALARM_NOTIFY)) {
      xcb_sync_alarm_notify_event_t notify{};
      std::memcpy(&notify, event, sizeof notify);
      if (notify.alarm == alarm_) {
        handleAlarm(fromXSync(notify.counter_value), fromXSync(notify.alarm_value));
      }
    }
    std::free(event);  // NOLINT(cppcoreguidelines-no-malloc)
  }
  if (connection_ != nullptr && xcb_connection_has_error(connection_) != 0) {
    // The X server went away: there is nothing more to learn from it.
    stop();
    closeConnection();
  }
}

void XSyncIdleWatch::handleAlarm(std::int64_t counterValue, std::int64_t alarmValue) {
  if (!watching_) {
    return;
  }
  // A notify is also sent when the alarm is changed or destroyed; only one whose trigger is the
  // current one and that was met tells something.
  const bool wantAway = !isAway_;
  const std::int64_t threshold = threshold_.count();
  const std::int64_t expected = wantAway ? threshold : std::max<std::int64_t>(threshold - 1, 0);
  if (alarmValue != expected) {
    return;
  }
  if (wantAway && counterValue >= threshold) {
    isAway_ = true;
    setAlarm(false);
    if (away_) {
      away_(std::chrono::milliseconds(counterValue));
    }
  } else if (!wantAway && counterValue <= expected) {
    isAway_ = false;
    setAlarm(true);
    if (back_) {
      back_();
    }
  }
}

void XSyncIdleWatch::closeConnection() {
  notifier_.reset();
  if (connection_ != nullptr) {
    xcb_disconnect(connection_);
    connection_ = nullptr;
  }
  alarm_ = 0;
}

}  // namespace kestrow::platform
