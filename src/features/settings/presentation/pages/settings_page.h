#pragma once

#include <QWidget>

namespace kestrow {

// The settings page: the two durations and the two switches, saved on request.
class SettingsPage final : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsPage(QWidget* parent = nullptr);
};

}  // namespace kestrow
