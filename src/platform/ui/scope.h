#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <typeindex>

#include "platform/support/type_name.h"

namespace kestrow::platform {

// Hands one shared object to every widget below it, found by the object's type. The scope neither
// makes the object nor ends it: it only passes on what it was given.
class ScopeBase : public QWidget {
 public:
  using QWidget::QWidget;
  virtual std::type_index objectType() const = 0;
  virtual std::shared_ptr<void> object() const = 0;
};

template <typename T>
class Scope final : public ScopeBase {
 public:
  // `child` fills the scope and becomes its child.
  Scope(std::shared_ptr<T> value, QWidget* child, QWidget* parent = nullptr)
      : ScopeBase(parent), _value(std::move(value)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
  }

  std::type_index objectType() const override { return typeid(T); }
  std::shared_ptr<void> object() const override { return _value; }
  const std::shared_ptr<T>& value() const { return _value; }

 private:
  std::shared_ptr<T> _value;
};

// The object of type T handed out by the nearest scope above `widget` (or `widget` itself).
// Throws std::logic_error naming the type when no scope above provides one: a screen built
// outside the frame is a programming error, not a state to limp on with.
template <typename T>
std::shared_ptr<T> findInScope(const QWidget* widget) {
  for (auto* current = widget; current != nullptr; current = current->parentWidget()) {
    if (const auto* scope = dynamic_cast<const ScopeBase*>(current); scope && scope->objectType() == typeid(T)) {
      return std::static_pointer_cast<T>(scope->object());
    }
  }
  throw std::logic_error("No scope above this widget provides " + typeName<T>());
}

// The object of type T the nearest scope above `widget` hands out, or nothing: for what a screen
// can do without (it then goes by the defaults).
template <typename T>
std::shared_ptr<T> findInScopeIfAny(const QWidget* widget) {
  for (auto* current = widget; current != nullptr; current = current->parentWidget()) {
    if (const auto* scope = dynamic_cast<const ScopeBase*>(current); scope && scope->objectType() == typeid(T)) {
      return std::static_pointer_cast<T>(scope->object());
    }
  }
  return nullptr;
}

}  // namespace kestrow::platform
