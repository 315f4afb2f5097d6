#include "app/termination_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace kestrow {
namespace {

// The pipe the handler writes to: [0] read by the event loop, [1] written by the handler.
int pipeEnds[2] = {-1, -1};
volatile std::sig_atomic_t signalled = 0;

constexpr int handledSignals[] = {SIGTERM, SIGINT};

void onTerminationSignal(int number) {
  if (signalled != 0) {
    // Asked twice: the clean close has not finished, so the signal does what it does by default.
    std::signal(number, SIG_DFL);
    ::raise(number);
    return;
  }
  signalled = 1;
  const int saved = errno;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> close, QObject* parent)
    : QObject(parent), _close(std::move(close)) {
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipeEnds[0] = pipeEnds[1] = -1;
    return;
  }
  _notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(_notifier, &QSocketNotifier::activated, this, [this] {
    char byte = 0;
    while (::read(pipeEnds[0], &byte, 1) > 0) {
    }
    if (_close) _close();
  });
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  // System calls the signal cuts into go on, so that nothing else in the program sees EINTR.
  action.sa_flags = SA_RESTART;
  for (const int number : handledSignals) ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (_notifier == nullptr) return;
  for (const int number : handledSignals) std::signal(number, SIG_DFL);
  delete _notifier;
  _notifier = nullptr;
  for (int& end : pipeEnds) {
    ::close(end);
    end = -1;
  }
  signalled = 0;
}

}  // namespace kestrow
