#include "fomenufolha.h"

#include "platform/messages.h"

#include <QLabel>
#include <QStatusBar>

TfoMenuFolha::TfoMenuFolha(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("foMenuFolha"));
    setWindowTitle(plat::applicationTitle());
    auto* label = new QLabel(QStringLiteral("Folha de Pagamento"), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    statusBar();
    resize(1024, 700);
}
