/*
 * Builds a switch row whose position follows the owner's value rather than the click. A click runs
 * the owner's callback, which may call setValue before it returns, and then the switch is set from
 * _value once more.
 */
#include "features/settings/presentation/widgets/settings_toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/settings/presentation/widgets/duration_picker.h"
#include "platform/ui/card.h"
#include "platform/ui/switch.h"
#include "platform/ui/text_label.h"
#include "platform/ui/theme.h"

namespace kestrow {

SettingsToggleSwitch::SettingsToggleSwitch(const QString& label, const QString& description, bool value,
                                           std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)), _switch(nullptr) {
  const auto& theme = platform::Theme::current();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = DurationPicker::makeRowBox(this);
  outer->addWidget(box);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(16, 8, 12, 8);
  row->setSpacing(12);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new platform::TextLabel(label, box);
  title->setObjectName("switchLabel");
  title->setTextStyle(theme.text.bodyLarge);
  texts->addWidget(title);
  auto* detail = new platform::TextLabel(description, box);
  detail->setObjectName("switchDescription");
  detail->setWordWrap(true);
  detail->setTextStyle(theme.text.bodyMedium);
  texts->addWidget(detail);
  row->addLayout(texts, 1);

  _switch = new platform::Switch(box);
  _switch->setObjectName("toggleSwitch");
  _switch->setAccessibleName(label);
  _switch->setAccessibleDescription(description);
  _switch->setChecked(value);
  row->addWidget(_switch, 0, Qt::AlignVCenter);

  // setChecked does not emit clicked, so neither setValue nor the correction below calls
  // _onChanged again.
  connect(_switch, &QAbstractButton::clicked, this, [this](bool checked) {
    // If a click turns the switch on and the owner does not call setValue(true) in here, _value is
    // still false and the switch goes back to off.
    _onChanged(checked);
    // The switch has already flipped itself; it shows what the owner decided, not its own guess.
    _switch->setChecked(_value);
  });
}

void SettingsToggleSwitch::setValue(bool value) {
  // Kept as well as shown, since the click handler resets the switch from it.
  _value = value;
  _switch->setChecked(value);
}

}  // namespace kestrow
