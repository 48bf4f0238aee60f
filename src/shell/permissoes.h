#pragma once
// The permission service: rights of the logged-in user's active groups in the
// logged-in branch, read once per login from the login folder.
#include <QString>

bool TemPermissao(const QString& baseLogin, const QString& codFilial, const QString& codUsuario,
                  const QString& permissao, const QString& nivelUsuario, bool mostraMensagem);
// Discards both caches; the next check loads the rights of the user and branch then logged in.
void DescartaCachePermissoes();
