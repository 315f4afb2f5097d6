#pragma once

#include <QPointer>
#include <QStackedLayout>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace kestrow::platform {

// What a route was asked for with: its name, which may be absent.
struct RouteSettings {
  std::optional<QString> name;
  bool operator==(const RouteSettings&) const = default;
};

// A full-window page and the settings it was generated from.
struct Route {
  RouteSettings settings;
  std::function<QWidget*()> buildPage;
};

using RouteGenerator = std::function<Route(const RouteSettings&)>;

// A stack of full-window pages. Every page comes from the route generator; the newest page is the
// one shown, and it arrives with a short fade-in. The page shown takes the keyboard focus when it
// arrives, and again whenever the window becomes active with nothing in it focused: the desktop
// would otherwise hand the focus to the window's first control, unseen, where a key meant for the
// page would press that control.
class Navigator final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int transitionMilliseconds = 300;

  Navigator(RouteGenerator generator, const QString& initialRoute, QWidget* parent = nullptr);

  // Generates the route for `name` and shows its page on top.
  void pushNamed(const std::optional<QString>& name);
  // Removes the top page and shows the one beneath; the first page is never popped.
  bool pop();
  bool canPop() const { return _entries.size() > 1; }

  int depth() const { return static_cast<int>(_entries.size()); }
  QWidget* currentPage() const;
  const RouteSettings& currentSettings() const { return _entries.back().settings; }

  // The nearest navigator above `widget`, or nullptr.
  static Navigator* of(const QWidget* widget);

 Q_SIGNALS:
  void routeChanged();

 protected:
  bool event(QEvent* event) override;

 private:
  struct Entry {
    RouteSettings settings;
    QPointer<QWidget> page;
  };

  void _animateIn(QWidget* page);

  RouteGenerator _generator;
  QStackedLayout* _stack;
  std::vector<Entry> _entries;
};

}  // namespace kestrow::platform
