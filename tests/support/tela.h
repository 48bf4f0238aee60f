#pragma once
// A picture of the whole screen as the clerk sees it: every visible window at its place, main
// windows first, the windows they own and the modal ones over them, each with a title bar.
#include <QString>

bool SalvaTela(const QString& arquivo);
