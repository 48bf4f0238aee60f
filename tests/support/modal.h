#pragma once
// Tests act on a modal window from a timer that fires once the window is up. When the window
// found there is not the one expected (a null cast), an ASSERT would return from the timer and
// leave the window waiting for a click that never comes: the test would hang to its time limit.
#include <QObject>

// False, with a failure of the test, when f is null; the modal window that is up, if any, is
// closed first so that the call that showed it returns.
bool ModalEsperada(const QObject* f);
