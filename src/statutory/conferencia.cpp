/*
 * Checks the data of companies and workers before an output file is written, and asks the user
 * about doubtful cases. The Problema functions return texts instead of stopping at the first
 * fault, an empty list meaning nothing to report, so that one run can show the problems together.
 * ConferenciaEmpresas gathers them through entra, company by company; conclui then adds the
 * repeated inscriptions and hands over to ConcluiConferencia, which throws when the list has
 * entries and otherwise asks its questions.
 */
#include "conferencia.h"

#include "data/db.h"
#include "platform/messages.h"
#include "domain/calculoemandamento.h"
#include "domain/digitoverificador.h"
#include "statutory/erros.h"
#include "domain/textos.h"
#include "statutory/linhafixa.h"

#include <algorithm>

namespace {

QString dia(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

QString DonoFuncionario(const QString& codfun, const QString& nome)
{
    const QString r = QStringLiteral("funcionário ") + codfun;
    return nome.trimmed().isEmpty() ? r : r + QStringLiteral(" - ") + nome;
}

QStringList ProblemasDatas(const DatasTrabalhador& d, const QString& fimPeriodo)
{
    QStringList r;
    const auto problema = [&](const QString& t) { r << d.dono + QStringLiteral(": ") + t; };
    // The period 202402 gives 1 February 2024 here and 29 February as its last day. A period that
    // forms no date leaves fim invalid, and the comparison with the end of the month is then
    // skipped.
    const QDate primeiro(fimPeriodo.left(4).toInt(), fimPeriodo.mid(4, 2).toInt(), 1);
    const QDate fim = primeiro.isValid() ? primeiro.addMonths(1).addDays(-1) : QDate();
    const bool admissao = !DataVazia(d.admissao), nascimento = !DataVazia(d.nascimento);
    const bool afastamento = !DataVazia(d.afastamento);

    if (d.exigeAdmissao && !admissao) problema(QStringLiteral("data de admissão vazia"));
    if (d.exigeNascimento && !nascimento) problema(QStringLiteral("data de nascimento vazia"));

    // escrita tells whether a record carries the date, so a leave or return that is not written is
    // passed over. ateFim marks the dates that may not fall after the month; leave and return may.
    const struct { const char* nome; const QDate* data; bool escrita, ateFim; } datas[] = {
        {"admissão", &d.admissao, true, true},
        {"opção FGTS", &d.opcao, true, true},
        {"nascimento", &d.nascimento, true, true},
        {"afastamento", &d.afastamento, d.escreveAfastamento, false},
        {"retorno", &d.retorno, d.escreveRetorno, false},
    };
    for (const auto& x : datas) {
        // Empty dates are skipped here; the two that can be required were handled above.
        if (!x.escrita || DataVazia(*x.data)) continue;
        const QString nome = QString::fromUtf8(x.nome);
        if (x.data->year() < 1900) problema(QStringLiteral("data de %1 %2 anterior a 1900").arg(nome, dia(*x.data)));
        else if (x.ateFim && fim.isValid() && *x.data > fim)
            problema(QStringLiteral("data de %1 %2 posterior à competência").arg(nome, dia(*x.data)));
    }
    // This needs both dates but not a written leave, unlike the return check below. A leave on the
    // day of admission is accepted.
    if (admissao && afastamento && d.admissao > d.afastamento)
        problema(QStringLiteral("data de admissão %1 posterior ao afastamento %2").arg(dia(d.admissao), dia(d.afastamento)));
    // Equal dates are refused here, since nobody is admitted on the day of birth.
    if (admissao && nascimento && d.nascimento >= d.admissao)
        problema(QStringLiteral("data de nascimento %1 não anterior à admissão %2").arg(dia(d.nascimento), dia(d.admissao)));
    if (d.escreveRetorno && afastamento && !DataVazia(d.retorno) && d.retorno < d.afastamento)
        problema(QStringLiteral("data de retorno %1 anterior ao afastamento %2").arg(dia(d.retorno), dia(d.afastamento)));
    return r;
}

namespace {

// No digit but zeros: what an empty number field holds.
bool semNumero(const QString& numero)
{
    const QString d = SoNumeros(numero);
    // all_of is true for an empty string, so an empty field and 000 give the same answer.
    return std::all_of(d.begin(), d.end(), [](QChar c) { return c == QLatin1Char('0'); });
}

// A document number: empty or zeros, or a wrong check digit; nothing for a right one or for one
// too long, which the record writer refuses by its width.
QStringList problemaDocumento(const QString& dono, Documento doc, const char* nome, const QString& numero)
{
    const QString n = QString::fromUtf8(nome);
    // Zeros are caught before the check digit test, which would let them through.
    if (semNumero(numero)) return {dono + QStringLiteral(": %1 vazio").arg(n)};
    if (SoNumeros(numero).size() > DigitosDocumento(doc) || DigitoVerificadorValido(doc, numero)) return {};
    return {dono + QString::fromUtf8(": %1 %2 com dígito verificador inválido").arg(n, numero)};
}

} // namespace

QStringList ProblemaPis(const QString& dono, const QString& pis)
{
    return problemaDocumento(dono, Documento::Pis, "PIS", pis);
}

QStringList ProblemaNome(const QString& dono, const QString& nome)
{
    if (nome.trimmed().isEmpty()) return {dono + QStringLiteral(": nome vazio")};
    // fora holds the characters that do not fit, so the message can show them.
    const QString fora = ForaDaPaginaDeCodigo(nome);
    if (fora.isEmpty()) return {};
    return {dono + QString::fromUtf8(": nome com caracteres que o arquivo não tem: ") + fora};
}

QStringList ProblemaInscricao(const QString& dono, const QString& tipo, const QString& numero)
{
    const QString t = tipo.trimmed();
    if (t == QLatin1String("1")) return problemaDocumento(dono, Documento::Cnpj, "CNPJ", numero.trimmed());
    if (t == QLatin1String("3")) return problemaDocumento(dono, Documento::Cpf, "CPF", numero.trimmed());
    return {};
}

QStringList ProblemaInscricaoEmpresa(const QString& dono, const QString& cgc)
{
    // The size counts characters, not just digits, so the CGC must come without punctuation.
    // Thirteen digits match neither length and get the last message, while an empty or all-zero
    // CGC of another length is called vazio.
    if (cgc.size() == 14) return problemaDocumento(dono, Documento::Cnpj, "CNPJ", cgc);
    if (cgc.size() == 12) return problemaDocumento(dono, Documento::Cei, "CEI", cgc);
    if (semNumero(cgc)) return {dono + QStringLiteral(": CGC vazio")};
    return {dono + QString::fromUtf8(": CGC %1 com %2 dígitos (o CNPJ tem 14 e o CEI 12)").arg(cgc).arg(cgc.size())};
}

QStringList ProblemasEndereco(const QString& dono, const char* registro, const EnderecoRegistro& e)
{
    static const QSet<QString> ufs = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                      "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    const QString reg = QString::fromLatin1(registro);
    QStringList vazios;
    const struct { const char* nome; const QString* valor; } partes[] = {
        {"logradouro", &e.logradouro}, {"bairro", &e.bairro}, {"CEP", &e.cep}, {"cidade", &e.cidade}, {"UF", &e.uf}};
    for (const auto& p : partes)
        if (p.valor->trimmed().isEmpty()) vazios << QString::fromUtf8(p.nome);
    QStringList r;
    if (!vazios.isEmpty()) r << dono + QString::fromUtf8(": endereço do registro %1 sem ").arg(reg) + vazios.join(QStringLiteral(", "));
    // A blank CEP or UF was listed as missing above; the guards keep it from being reported again
    // as invalid.
    if (!e.cep.trimmed().isEmpty() && semNumero(e.cep))
        r << dono + QString::fromUtf8(": CEP %1 do registro %2 inválido").arg(e.cep.trimmed(), reg);
    // The UF is compared as given, so sp in small letters or a code with a trailing space is
    // refused.
    if (!e.uf.trimmed().isEmpty() && !ufs.contains(e.uf))
        r << dono + QString::fromUtf8(": UF %1 do registro %2 inválida").arg(e.uf, reg);
    return r;
}

QStringList ProblemaCpfOpcional(const QString& dono, const QString& cpf)
{
    if (semNumero(cpf)) return {};
    return problemaDocumento(dono, Documento::Cpf, "CPF", cpf);
}

QStringList ProblemasInscricaoRepetida(const std::vector<std::pair<QString, QString>>& empresas)
{
    QStringList r;
    // Each company is compared with those before it and stops at its first match: if A, B and C
    // share an inscription, the texts are A with B and A with C, without B with C.
    for (size_t i = 0; i < empresas.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (empresas[j].second == empresas[i].second) {
                r << QString::fromUtf8("empresas %1 e %2: mesma inscrição %3 (o arquivo teria a empresa duas vezes)")
                         .arg(empresas[j].first, empresas[i].first, empresas[i].second);
                break;
            }
    return r;
}

QSet<QString> CalculadosNoPeriodo(const QString& pasta, const QString& anoMes, const QString& tipo)
{
    // Asked of each registered employee (the callers ask of no other), so that the first
    // calculated row of an employee's period answers: the period's every row is never read.
    QSet<QString> r;
    plat::Query q(pasta);
    // The subquery yields NULL for a worker without a calculated row, which is how the loop below
    // tells them apart; LIMIT 1 keeps it to a single value.
    q.setSql(QStringLiteral("SELECT c.CODFUN, (SELECT o.FLAG FROM OCORRENC o WHERE o.OCORRANO = :a AND o.OCORRMES = :m "
                            "AND o.TIPOFOLHA = :t AND o.CODFUN = c.CODFUN AND o.FLAG = '*' LIMIT 1) AS CALCULADO FROM CADFUN c"));
    // For 202403 the year is 2024 and the month 03, passed as text with its leading zero.
    q.setParam(QStringLiteral("a"), anoMes.left(4));
    q.setParam(QStringLiteral("m"), anoMes.mid(4, 2));
    q.setParam(QStringLiteral("t"), tipo);
    q.open();
    for (q.first(); !q.eof(); q.next())
        if (!q.fieldByName(QStringLiteral("CALCULADO")).isNull()) r.insert(q.fieldByName(QStringLiteral("CODFUN")).asString());
    return r;
}

bool ConfirmaCalculoEmAndamento(const QString& pasta, const QString& empresa)
{
    if (!CalculoEmAndamento::NaPasta(pasta)) return true;
    return plat::msgBox(plat::MsgKind::Confirmation,
                        QStringLiteral("Há um cálculo da folha em andamento na empresa ") + empresa +
                            QStringLiteral(". O arquivo pode misturar funcionários calculados e não calculados. Continuar?"),
                        plat::BtnYes | plat::BtnNo) == plat::BtnYes;
}

bool ConcluiConferencia(const QString& arquivo, QStringList problemas, const std::vector<EmpresaConferida>& empresas,
                        const QString& anoMes)
{
    // A text that arrives more than once is shown once, at its first position.
    problemas.removeDuplicates();
    if (!problemas.isEmpty())
        throw ErroGeracao(QStringLiteral("Dados que o arquivo %1 não aceita; nenhum arquivo foi gravado:\n").arg(arquivo) +
                          problemas.join(QLatin1Char('\n')));
    // The questions come only after the list proved empty, and the first No ends them without
    // asking about later companies.
    for (const EmpresaConferida& c : empresas)
        if (!ConfirmaCalculoEmAndamento(c.pasta, c.nome) || !ConfirmaSemCalculo(c.nome, anoMes, c.semCalculo)) return false;
    return true;
}

void ConferenciaEmpresas::entra(const EmpresaConferida& c, const sefip::Filial& f, const QStringList& problemas)
{
    const QString filial = QStringLiteral("filial %1 - %2").arg(f.CODIGO, f.NOME);
    m_problemas << ProblemaInscricaoEmpresa(filial, f.CGC)
                << ProblemasEndereco(filial, "10", {f.FIL_ENDERE, f.FIL_BAIRRO, f.FIL_CEP, f.FIL_CIDADE, f.FIL_ESTADO});
    m_problemas << problemas;
    // Padding makes inscriptions of different lengths comparable: a 13-digit CNPJ that lost its
    // leading zero then equals the full one.
    m_inscricoes.emplace_back(c.nome, CompletaEsquerda(f.CGC, 14, QLatin1Char('0')));
    m_empresas.push_back(c);
}

bool ConfirmaSemCalculo(const QString& empresa, const QString& anoMes, const QStringList& semCalculo)
{
    if (semCalculo.isEmpty()) return true;
    // The first names are enough to see the case; a long list would not fit the box.
    constexpr int kMostrados = 15;
    // With 18 workers the box lists 15 and then "... e mais 3"; with 15 or fewer it lists them
    // all.
    QStringList nomes = semCalculo.mid(0, kMostrados);
    if (semCalculo.size() > kMostrados) nomes << QStringLiteral("... e mais %1").arg(semCalculo.size() - kMostrados);
    return plat::msgBox(plat::MsgKind::Warning,
                        QStringLiteral("Na empresa %1, %2 funcionário(s) ativo(s) sem cálculo da folha em %3/%4:\n")
                                .arg(empresa).arg(semCalculo.size()).arg(anoMes.mid(4, 2), anoMes.left(4)) +
                            nomes.join(QLatin1Char('\n')) + QStringLiteral("\n\nAs remunerações deles serão gravadas zeradas. Continuar?"),
                        plat::BtnYes | plat::BtnNo) == plat::BtnYes;
}
