#include "features/settings/presentation/pages/settings_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/navigator.h"

namespace kestrow {

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
  setObjectName("settingsPage");
  auto* layout = new QVBoxLayout(this);
  auto* back = new QPushButton("Back", this);
  back->setObjectName("backButton");
  auto* title = new QLabel("Settings", this);
  title->setObjectName("settingsTitle");
  layout->addWidget(back, 0, Qt::AlignLeft);
  layout->addWidget(title, 0, Qt::AlignCenter);
  layout->addStretch();
  connect(back, &QPushButton::clicked, this, [this] {
    if (auto* navigator = platform::Navigator::of(this)) navigator->pop();
  });
}

}  // namespace kestrow
