#pragma once
// The company grid of the statutory forms (JvDBGrid1 over JvEmpresas): columns "Ok" (a check
// box), "Codigo" and "Nome"; only the "Ok" column changes.
#include "statutory/empresas.h"

#include <QTableWidget>
#include <vector>

class GradeEmpresasView : public QTableWidget {
    Q_OBJECT
public:
    explicit GradeEmpresasView(QWidget* parent = nullptr);
    void mostra(const std::vector<EmpresaGrade>& empresas);
    // The rows with the ticks as they stand.
    std::vector<EmpresaGrade> empresas() const;
    void marca(int linha, bool ok);

private:
    std::vector<EmpresaGrade> m_empresas;
};
