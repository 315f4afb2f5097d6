#pragma once

#include <QWidget>

namespace kestrow {

// The home page: where a session is set up and run.
class FocusHomePage final : public QWidget {
  Q_OBJECT

 public:
  explicit FocusHomePage(QWidget* parent = nullptr);
};

}  // namespace kestrow
