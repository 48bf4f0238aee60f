#pragma once
#include <QMainWindow>

// The main window of the program.
class TfoMenuFolha : public QMainWindow {
    Q_OBJECT
public:
    explicit TfoMenuFolha(QWidget* parent = nullptr);
};
