#pragma once
// A dialog whose Enter would click OK and whose Escape would reject it: what a capture must
// keep those keys away from.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

class CaptureForm : public QDialog {
 public:
  CaptureForm() {
    auto* layout = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    ok = new QPushButton("&OK", this);
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  }
  QLineEdit* edit;
  QPushButton* ok;
};
