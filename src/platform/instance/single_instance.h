#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace kestrow::platform {

// Raised when another process holds the application's name but cannot be asked to show itself
// (it does not answer, or answers with an error).
class OtherInstanceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Keeps one running program per desktop session: the first process takes a well-known name on the
// session bus and answers "show yourself" requests there (the org.freedesktop.Application
// interface's Activate); a later process finds the name taken, asks the holder to show its window
// and then has nothing more to do. Without a session bus every process simply runs.
// The holder also takes the interface's ActivateAction, for an action handler to carry out, and
// offers at its object the interfaces of the QDBusAbstractAdaptors made on it.
class SingleInstance : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

 public:
  enum class Role {
    // This process holds the name; activation requests reach `onActivate`.
    primary,
    // Another process holds the name and has been asked to show itself.
    secondary,
    // No session bus, or the bus would not give out the name: run without the guarantee.
    standalone,
  };

  // `serviceName` is the application's id (for example "org.example.App"); the object answering on
  // it sits at the path made from it ("/org/example/App"). The launch's activation tokens are taken
  // from the environment now, to be handed on if another process turns out to hold the name.
  SingleInstance(QDBusConnection bus, QString serviceName, QObject* parent = nullptr);
  ~SingleInstance() override;

  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the name or, when another process has it, asks that one to show itself. The second
  // request waits at most `answerTimeout`; a holder that does not answer, or refuses, is an
  // `OtherInstanceError`. A holder that quits meanwhile leaves the name free, so the claim is
  // tried again.
  QCoro::Task<Role> claim(std::chrono::milliseconds answerTimeout = std::chrono::seconds(5));

  // Called for every activation request while this process holds the name.
  void setActivationHandler(std::function<void()> onActivate);

  // Why an action was not carried out: a D-Bus error name and a message for the caller.
  struct ActionError {
    QString name;
    QString message;
  };
  // Called for every ActivateAction while this process holds the name, with the action's name and
  // its parameters as plain values (bus variants unwrapped, dictionaries as QVariantMap). Without
  // a handler every action is refused.
  using ActionHandler =
      std::function<std::optional<ActionError>(const QString& action, const QVariantList& parameter)>;
  void setActionHandler(ActionHandler onAction);

  // Lets the name and the object go now, as a quitting program does, rather than when this is
  // destroyed. The bus hears it after everything sent on the connection before.
  void leave();

  QDBusConnection bus() const { return _bus; }

  Role role() const { return _role; }
  QString objectPath() const;

 public Q_SLOTS:
  // org.freedesktop.Application.Activate: show the main window.
  Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
  // org.freedesktop.Application.ActivateAction: carry out the named action; what the handler
  // refuses is answered with its error.
  Q_SCRIPTABLE void ActivateAction(const QString& action, const QVariantList& parameter,
                                   const QVariantMap& platformData);
  // org.freedesktop.Application.Open: Kestrow opens no files; it shows its window.
  Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);

 private:
  QCoro::Task<bool> requestName();
  QCoro::Task<bool> activateHolder(std::chrono::milliseconds answerTimeout);
  void release();

  QDBusConnection _bus;
  QString _serviceName;
  Role _role = Role::standalone;
  bool _registered = false;
  std::function<void()> _onActivate;
  ActionHandler _onAction;
  QVariantMap _launchTokens;
};

}  // namespace kestrow::platform
