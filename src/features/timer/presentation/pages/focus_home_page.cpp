#include "features/timer/presentation/pages/focus_home_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/navigator.h"

namespace kestrow {

FocusHomePage::FocusHomePage(QWidget* parent) : QWidget(parent) {
  setObjectName("focusHomePage");
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel("Kestrow", this);
  title->setObjectName("homeTitle");
  auto* openSettings = new QPushButton("Settings", this);
  openSettings->setObjectName("openSettingsButton");
  layout->addStretch();
  layout->addWidget(title, 0, Qt::AlignCenter);
  layout->addWidget(openSettings, 0, Qt::AlignCenter);
  layout->addStretch();
  connect(openSettings, &QPushButton::clicked, this, [this] {
    if (auto* navigator = platform::Navigator::of(this)) navigator->pushNamed(QStringLiteral("/settings"));
  });
}

}  // namespace kestrow
