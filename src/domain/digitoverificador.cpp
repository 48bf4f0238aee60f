/*
 * Validates document numbers by their check digits and formats them. DigitoVerificadorValido
 * strips separators, pads to DigitosDocumento and then recomputes each check digit through digito
 * or, for a CEI, digitoCei.
 */
#include "domain/digitoverificador.h"

#include <vector>

namespace {

int digito(const QString& d, const std::vector<int>& pesos)
{
    int soma = 0;
    for (size_t i = 0; i < pesos.size(); ++i) soma += d[qsizetype(i)].digitValue() * pesos[i];
    // A remainder of 0 or 1 gives 11 or 10, which become 0; a sum of 162 leaves 8, so the digit is
    // 3.
    const int dv = 11 - soma % 11;
    return dv >= 10 ? 0 : dv;
}

int digitoCei(const QString& d)
{
    static const int pesos[] = {7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4};
    int soma = 0;
    for (int i = 0; i < 11; ++i) soma += d[i].digitValue() * pesos[i];
    // A sum of 137 gives 3 + 7 = 10, and the outer % 10 turns 10 - 0 into 0.
    const int dezenaEUnidade = soma % 100 / 10 + soma % 10;
    return (10 - dezenaEUnidade % 10) % 10;
}

} // namespace

int DigitosDocumento(Documento d)
{
    switch (d) {
    case Documento::Cnpj: return 14;
    case Documento::Cei: return 12;
    default: return 11;
    }
}

bool DigitoVerificadorValido(Documento d, const QString& numero)
{
    QString n;
    for (QChar c : numero) {
        if (c == u'.' || c == u'-' || c == u'/' || c == u' ') continue;
        if (c < u'0' || c > u'9') return false;
        n += c;
    }
    const int tamanho = DigitosDocumento(d);
    if (n.size() > tamanho) return false;
    n = n.rightJustified(tamanho, u'0');
    // The number of weights is also the index of the digit under test: nine CPF weights cover n[0]
    // to n[8] and check n[9].
    const auto confere = [&](const std::vector<int>& pesos) { return n[qsizetype(pesos.size())].digitValue() == digito(n, pesos); };
    switch (d) {
    case Documento::Cpf: return confere({10, 9, 8, 7, 6, 5, 4, 3, 2}) && confere({11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
    case Documento::Pis: return confere({3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    case Documento::Cnpj:
        return confere({5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) && confere({6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    case Documento::Cei: return n[11].digitValue() == digitoCei(n);
    }
    return false;
}

QString FormataCpfCnpj(const QString& t)
{
    // Copy(t, i, n) of the 1-based text: pieces past the end are empty.
    auto c = [&t](int i, int n) { return t.mid(i - 1, n); };
    if (t.size() == 14)
        return c(1, 2) + '.' + c(3, 3) + '.' + c(6, 3) + '/' + c(9, 4) + '-' + c(13, 2);
    return c(1, 3) + '.' + c(4, 3) + '.' + c(7, 3) + '-' + c(10, 2);
}
