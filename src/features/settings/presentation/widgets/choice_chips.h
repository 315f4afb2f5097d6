#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace kestrow {

class ChoiceChip;

// A row of Material filter chips of which at most one is chosen, as a set of radio buttons is:
// choosing one reports its index through `onChosen`, and the chips then show whatever the owner
// gives back (none chosen is a state too: a bell of the person's own is none of Kestrow's).
// Each chip takes the keyboard focus, and Space or Return chooses it. `columns` chips stand on a
// line; more go on the next.
class ChoiceChips final : public QWidget {
  Q_OBJECT

 public:
  ChoiceChips(const QStringList& labels, std::function<void(int)> onChosen, int columns = 3,
              QWidget* parent = nullptr);

  // -1 for none.
  void setChosen(int index);
  int chosen() const { return _chosen; }

  // The chip of `index`, named "choiceChip<index>".
  QWidget* chip(int index) const;

 private:
  int _chosen = -1;
  std::function<void(int)> _onChosen;
  std::vector<ChoiceChip*> _chips;
};

}  // namespace kestrow
