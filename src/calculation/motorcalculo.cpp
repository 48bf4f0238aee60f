#include "motorcalculo.h"

#include "domain/folhafilial.h"
#include "calculation/fimcalculo.h"
#include "calculation/itensfolha.h"
#include "calculation/rescisaocalculada.h"

#include "platform/clock.h"
#include "platform/messages.h"
#include "schema/codigos.h"
#include "schema/criacao.h"
#include "schema/papeis.h"
#include "domain/calculoemandamento.h"
#include "domain/codigofuncionario.h"
#include "domain/datas.h"
#include "domain/tentativas.h"
#include "domain/linhascalculadas.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString kIndiceEventos = QStringLiteral("id_ocor_func");
// How long a held employee record is waited for before the clerk is asked.
constexpr qint64 kEsperaTravaCurta = 1000;
// Most employees of a stretch locked and read in one round trip on a server.
constexpr int kTrechoMaximo = 50;
// The employees of a stretch calculated before the next one is sent (see noTrecho).
constexpr int kAdianteApos = 10;

} // namespace

void InteracaoCalculo::mensagem(const QString& texto) { plat::showMessage(texto); }

bool InteracaoCalculo::tentaNovamente() { return PerguntaRegistroBloqueado(); }

void InteracaoRetida::mensagem(const QString& texto)
{
    if (m_retendo) m_caixas << texto;
    else m_fora.mensagem(texto);
}

void InteracaoRetida::log(const QString& linha)
{
    if (m_retendo) m_linhas << linha;
    else m_fora.log(linha);
}

void InteracaoRetida::mostra()
{
    m_retendo = false;
    for (const QString& linha : std::exchange(m_linhas, {})) m_fora.log(linha);
    const QStringList caixas = std::exchange(m_caixas, {});
    for (const QString& texto : caixas) m_fora.mensagem(texto);
}

void InteracaoRetida::esquece()
{
    m_caixas.clear();
    m_linhas.clear();
}

void InteracaoRetida::descarta(qsizetype desde)
{
    if (desde < m_caixas.size()) m_caixas.erase(m_caixas.begin() + desde, m_caixas.end());
}

// The savepoint statements of the employees, prepared once: each runs once per employee.
struct MotorCalculo::Savepoints {
    explicit Savepoints(const QString& base)
    {
        for (const auto& [q, texto] : {std::pair{&marca, "SAVEPOINT pm_funcionario"}, std::pair{&fecha, "RELEASE pm_funcionario"},
                                       std::pair{&desfaz, "ROLLBACK TO pm_funcionario; RELEASE pm_funcionario"}}) {
            q->setDatabaseName(base);
            q->setSql(QString::fromLatin1(texto));
            q->prepare();
        }
    }
    plat::Query marca, fecha, desfaz;
};

// The write batch of a group of employees: one place where it is opened, committed and undone,
// with the savepoint of the current employee. Handed to the OS unsynced; the run syncs once at
// its end.
struct MotorCalculo::Lote {
    Lote(const QString& base, Savepoints& sp, QString primeiro) : lote(base), banco(base), sp(sp), primeiro(std::move(primeiro))
    {
        tempo.start();
    }
    void commit() { lote.commit(false); }
    void rollback() { lote.rollback(); }
    void marcaFuncionario() { sp.marca.execSQL(); }
    void fechaFuncionario()
    {
        sp.fecha.execSQL();
        ++funcionarios;
    }
    void desfazFuncionario() { sp.desfaz.execSQL(); }
    plat::WriteBatch lote;
    plat::Database banco;
    Savepoints& sp;
    const QString primeiro;                        // the group's first employee
    QElapsedTimer tempo;
    int funcionarios = 0;
    // What the run had shown once when the group began: a group done again shows it again.
    bool avisouTeto = false;
    std::set<QString> avisadosSemItem;
};

// The group's commit found a key taken: it is to be calculated again from its first employee.
struct MotorCalculo::RefazLote {
    QString primeiro;
};

MotorCalculo::MotorCalculo(InteracaoCalculo* interacao, const QString& baseDados)
    : m_base(baseDados), m_retida(interacao ? *interacao : m_padrao)
{
    const std::pair<plat::Table*, const char*> tabelas[] = {
        {&tbFilial, "FILIAL.db"},     {&tbCadFun, "CADFUN.DB"},     {&tbHistFP, "HISTFP.db"},
        {&tbTabelas, "TABELAS.db"},   {&tbFixaOcor, "FIXAOCOR.db"}, {&tbDepende, "DEPENDE.db"},
        {&tbPlantoes, "PLANTOES.db"}, {&tbMovPlant, "MOVPLANT.db"}, {&tbOcorrenc, "OCORRENC.db"},
        {&TbLinhas, "LINHA.db"}};
    for (const auto& [t, nome] : tabelas) {
        t->setDatabaseName(m_base);
        t->setTableName(QString::fromLatin1(nome));
    }
}

MotorCalculo::~MotorCalculo() = default;

void MotorCalculo::abre()
{
    for (plat::Table* t : {&tbOcorrenc, &tbFilial, &tbFixaOcor, &tbCadFun})
        schema::abreVerificada(*t);
    estado.TipoFolhaCalculo = campoDe(tbFilial, "TIPO_FOL").asString();
    // MOVPLANT and LINHA are read for a stretch of the group (LeituraDoGrupo); opened here all the
    // same, so that a missing or damaged table stops the run before its first employee.
    for (plat::Table* t : {&tbHistFP, &tbTabelas, &tbDepende, &tbPlantoes, &tbMovPlant, &TbLinhas})
        schema::abreVerificada(*t);
    m_eventos.setDatabaseName(m_base);
    m_eventos.setTableName(QStringLiteral("OCORRENC.db"));
    m_eventos.setIndexName(kIndiceEventos);
    // Each row is stored back right after its edit, inside the group's batch.
    m_eventos.setCheckedEdits(true);
    m_eventos.open();
    calculadas::GaranteTabela(m_base);
    m_registro = std::make_unique<plat::Table>(m_base, calculadas::NomeTabela);
    m_registro->open();
    m_posicoes.clear();
    m_camposOcorrenc.reset();
    m_outrosCampos.clear();
}

int MotorCalculo::posicao(plat::Table& t, const char* nome)
{
    auto [it, novo] = m_posicoes.try_emplace({&t, nome}, -1);
    if (novo || !t.active()) it->second = t.fieldIndex(QLatin1String(nome));
    return it->second;
}

plat::Field MotorCalculo::campoDe(plat::Table& t, const char* nome)
{
    const int i = posicao(t, nome);
    // A missing field fails with the layer's own error.
    return i < 0 ? t.fieldByName(QLatin1String(nome)) : t.field(i);
}

const MotorCalculo::Periodo& MotorCalculo::periodo() const
{
    if (m_periodo.anoMes != estado.AnoMesFolha || m_periodo.anoMes.isNull() != estado.AnoMesFolha.isNull())
        m_periodo = {estado.AnoMesFolha, estado.ano(), estado.mes()};
    return m_periodo;
}

const MotorCalculo::CamposOcorrenc& MotorCalculo::camposOcorrenc()
{
    if (!m_camposOcorrenc) {
        plat::Table& t = tbOcorrenc;
        const auto posicao = [&](const char* nome) {
            const int i = t.fieldIndex(QLatin1String(nome));
            // A missing field fails with the layer's own error.
            if (i < 0) t.fieldByName(QLatin1String(nome));
            return i;
        };
        m_camposOcorrenc = CamposOcorrenc{{posicao("OCORRANO"), posicao("OCORRMES"), posicao("TIPOFOLHA"), posicao("HCODIGO"),
                                           posicao("CODFUN")},
                                          posicao("REFER"), posicao("VALOR"), posicao("FLAG")};
    }
    return *m_camposOcorrenc;
}

const plat::FieldValues& MotorCalculo::chaveOcorrenc(const QString& ano, const QString& mes, const QString& tipo,
                                                     const QString& item, const QString& codfun)
{
    if (m_chaveOcorrenc.empty())
        for (const char* nome : {"OCORRANO", "OCORRMES", "TIPOFOLHA", "HCODIGO", "CODFUN"})
            m_chaveOcorrenc.emplace_back(QString::fromLatin1(nome), QVariant());
    const QString* valores[] = {&ano, &mes, &tipo, &item, &codfun};
    for (std::size_t i = 0; i < 5; ++i) m_chaveOcorrenc[i].second = *valores[i];
    return m_chaveOcorrenc;
}

const calc::TabelasTaxas& MotorCalculo::TabelasDaExecucao()
{
    if (!m_tabelas) {
        calc::TabelasTaxas& r = m_tabelas.emplace();
        for (tbTabelas.first(); !tbTabelas.eof(); tbTabelas.next())
            r[campoDe(tbTabelas, "COD_TABELA").asString()] = {
                MoedaCampo(campoDe(tbTabelas, "COL1_TAB")), MoedaCampo(campoDe(tbTabelas, "COL2_TAB")),
                MoedaCampo(campoDe(tbTabelas, "COL3_TAB")), MoedaCampo(campoDe(tbTabelas, "COL4_TAB"))};
    }
    return *m_tabelas;
}

void MotorCalculo::fecha()
{
    for (plat::Table* t : {&tbFilial, &tbCadFun, &tbHistFP, &tbTabelas, &tbFixaOcor, &tbDepende, &tbPlantoes,
                           &tbMovPlant, &TbLinhas, &tbOcorrenc, &m_eventos})
        t->close();
    if (m_registro) m_registro->close();
    m_novosRegistros.reset();
    m_savepoints.reset();
    m_guarda.reset();
}

// ---- The run ----

void MotorCalculo::executa()
{
    // Tables opened before the server went away (a restart, a dropped network) are opened
    // again on a new connection, so that the open form calculates again.
    if (tbCadFun.active() && tbCadFun.connectionLost()) {
        fecha();
        abre();
    }
    const CalculoEmAndamento emAndamento(m_base);   // seen by SEFIP and GRRF until the run ends
    m_retida.limpaLog();
    m_calculados = 0;
    m_leitura.reset();
    m_retida.iniciaFuncionarios(tbCadFun.recordCount());
    tbFilial.first();
    if (const QString recusa = RecusaFolhaFilial(FolhaDaFilial(tbFilial)); !recusa.isEmpty()) {
        m_retida.mensagem(recusa);
        return;
    }
    estado.TipoFolhaCalculo = campoDe(tbFilial, "TIPO_FOL").asString();
    m_avisouTeto = false;
    m_avisadosSemItem.clear();
    m_insercoesEsperam = false;
    m_reflexosGrupo.clear();
    m_reflexosRecusados.clear();
    LeCatalogo();
    m_tabelas.reset();
    m_papeis.clear();
    for (tbFixaOcor.first(); !tbFixaOcor.eof(); tbFixaOcor.next())
        m_papeis.emplace(campoDe(tbFixaOcor, "FCODIGO").asString(), campoDe(tbFixaOcor, "FHISTORICO").asString());
    m_papeisLidos = true;
    // What was read for the run is not kept past it.
    struct FimDaExecucao {
        MotorCalculo& m;
        ~FimDaExecucao()
        {
            m.m_trechos = false;
            m.m_papeisLidos = false;
            m.m_tabelas.reset();
            m.m_leitura.reset();
        }
    } fim{*this};
    const schema::FaixaCodigos faixa(schema::TipoCodigo::Funcionario, CodInicial, CodFinal);
    try {
        // A range is walked over the stored codes it holds, each found by key: a code stored
        // short ("7") sorts apart from the six-digit ones it lies between.
        QStringList daFaixa;
        qsizetype pos = 0;
        if (faixa.ativa()) daFaixa = codfun::NaFaixa(m_base, faixa);
        const auto posiciona = [&] {
            while (pos < daFaixa.size() && !tbCadFun.findKey({{QStringLiteral("CODFUN"), daFaixa[pos]}})) ++pos;
        };
        const auto acabou = [&] { return faixa.ativa() ? pos >= daFaixa.size() : tbCadFun.eof(); };
        if (faixa.ativa()) posiciona();
        else tbCadFun.first();
        m_trechos = !faixa.ativa() && plat::Database::onServer(m_base);
        m_trecho.clear();
        m_trechoVisto.clear();
        m_trechoAdiante.clear();
        for (;;) {
            try {
                while (!acabou()) {
                    m_retida.avancaFuncionario();
                    calculaNomeandoEstouro();
                    if (faixa.ativa()) {
                        ++pos;
                        posiciona();
                    } else {
                        tbCadFun.next();
                    }
                }
                confirmaLote();
                break;
            } catch (const RefazLote& r) {
                if (tbCadFun.state() == plat::DataSetState::Edit) tbCadFun.cancel();
                if (faixa.ativa()) {
                    pos = std::max<qsizetype>(0, daFaixa.indexOf(r.primeiro));
                    posiciona();
                } else {
                    tbCadFun.findNearest({{QStringLiteral("CODFUN"), r.primeiro}});
                }
            }
        }
    } catch (...) {
        encerraLoteComErro();
        if (tbCadFun.active() && tbCadFun.state() == plat::DataSetState::Edit) tbCadFun.cancel();
        try {
            plat::Database(m_base).flush();
        } catch (const std::exception&) {
            // The run's own error is the one to report.
        }
        // The employees committed before the error keep their rows.
        avisaReflexosRecusados();
        throw;
    }
    plat::Database(m_base).flush();
    m_retida.terminaFuncionarios();
    avisaReflexosRecusados();
    if (!estado.ChamadaExterna) m_retida.mensagem(MensagemFimCalculo(m_calculados));
}

void MotorCalculo::avisaReflexosRecusados()
{
    for (const auto& [item, funcionarios] : std::exchange(m_reflexosRecusados, {}))
        m_retida.mensagem(calc::MensagemReflexoComissaoRecusado(item, funcionarios));
}

void MotorCalculo::calculaNomeandoEstouro()
{
    try {
        calculaFuncionario();
    } catch (const std::overflow_error& e) {
        // The run ends; the message says whose amount and which item left the money range.
        QString texto = QString::fromUtf8(e.what());
        if (!texto.contains(QStringLiteral("(campo "))) texto += QStringLiteral(" (campo VALOR calculado)");
        const QString item = func().HcodigoEvento;
        throw std::overflow_error((QString::fromUtf8("Funcionário ") + campoDe(tbCadFun, "CODFUN").asString() + QStringLiteral(" - ") +
                                   campoDe(tbCadFun, "NOME").asString() +
                                   (item.isEmpty() ? QString() : QStringLiteral(", item ") + item) + QStringLiteral(": ") + texto)
                                      .toStdString());
    }
}

void MotorCalculo::calculaFuncionario()
{
    if (int(campoDe(tbCadFun, "CONDICAO").asInteger()) == 0 || int(campoDe(tbCadFun, "CALC_FLAG").asInteger()) == 1) return;
    // The payroll month from the branch's DATA_FOLHA (dd/mm/yyyy).
    const QString dataFolha = campoDe(tbFilial, "DATA_FOLHA").asString();
    estado.DataFolha = campoDe(tbFilial, "DATA_FOLHA").asDate();
    estado.AnoMesFolha = AnoMesData(estado.DataFolha);
    if (estado.ModoCalculo != 1) {
        if (const QString l = calc::RescisaoJaCalculada(m_base, tbCadFun, estado.AnoMesFolha); !l.isEmpty()) {
            m_retida.log(l);
            return;
        }
    }
    estado.funcionario = {};
    carregaFilial();
    const QString codfun = campoDe(tbCadFun, "CODFUN").asString();
    if (!noTrecho(codfun)) {
        // The employee's records of the run's period (leRegistrosAntes) are read with the lock of
        // its record, under it.
        const plat::FieldValues registros = {{QStringLiteral("OCORRANO"), periodo().ano}, {QStringLiteral("OCORRMES"), periodo().mes},
                                             {QStringLiteral("TIPOFOLHA"), estado.TipoFolhaCalculo}, {QStringLiteral("CODFUN"), codfun}};
        m_registro->setRangeAfterNextLock(registros, registros);
        // Her event rows too, on the index the events loop walks: the loop reads them under the lock.
        if (m_eventos.active() && m_eventos.indexName() == kIndiceEventos) m_eventos.setRangeAfterNextLock(registros, registros);
    }
    if (!travaFuncionario()) {
        naoCalculado();
        return;
    }
    for (;;) {
        estado.funcionario = {};
        carregaFilial();
        carregaFuncionario();
        if (calculaNoLote() == Fim::Calculado) return;
        if (!m_retida.tentaNovamente()) {
            tbCadFun.cancel();
            naoCalculado();
            return;
        }
    }
}

void MotorCalculo::naoCalculado()
{
    m_retida.mensagem(QStringLiteral("FUNCIONARIO ") + campoDe(tbCadFun, "NOME").asString() + QStringLiteral(" NAO CALCULADO"));
}

bool MotorCalculo::noTrecho(const QString& codfun)
{
    // On a server the group's batch takes the employee from here on with those after her that
    // its walk holds in hand, as many as the group has room for (at most kTrechoMaximo): their
    // record and events keys, held to the group's end, in one round trip with their records,
    // events and re-run records read under them. Each is then calculated from what was read,
    // with no statement of her own but her writes. One whose key another holder has is left
    // out and locked when reached, as one passed over by the stretch (a termination that may
    // have been calculated) is. The next stretch goes to the server once the first few of
    // this one are calculated, so that it answers while the rest are: sent sooner, it would
    // stand before the group's other reads (LeituraDoGrupo), which those first employees make
    // and wait for. Stretches are sent between employees, never under one's savepoint, whose
    // undo would let their keys go.
    if (m_trecho.count(codfun)) {
        if (--m_antesDoAdiante <= 0) enviaTrechoAdiante(codfun);
        return true;
    }
    if (!m_trechos) return false;
    QStringList tomados;
    if (m_trechoAdiante.count(codfun)) {
        m_trechoVisto.insert(m_trechoAdiante.begin(), m_trechoAdiante.end());
        m_trechoAdiante.clear();
        tomados = tbCadFun.takeStretch();
    } else {
        if (m_trechoVisto.count(codfun)) return false;
        if (!m_lote) abreLote();
        m_trechoAdiante.clear();
        m_trechoVisto.insert(codfun);
        std::vector<int> lugares{0};
        for (const int l : lugaresDoTrecho(std::min(kTrechoMaximo, funcionariosPorLote - m_lote->funcionarios) - 1, m_trechoVisto, false))
            lugares.push_back(l);
        tomados = tbCadFun.lockStretch(lugares, posicao(tbCadFun, "CODFUN"), comTrecho());
    }
    m_trecho.insert(tomados.begin(), tomados.end());
    m_antesDoAdiante = std::min(kAdianteApos, int(tomados.size()) - 1);
    if (m_antesDoAdiante <= 0) enviaTrechoAdiante(codfun);
    return m_trecho.count(codfun) > 0;
}

std::vector<plat::Table::StretchRead> MotorCalculo::comTrecho()
{
    const plat::FieldValues periodoTipo = {{QStringLiteral("OCORRANO"), periodo().ano}, {QStringLiteral("OCORRMES"), periodo().mes},
                                           {QStringLiteral("TIPOFOLHA"), estado.TipoFolhaCalculo}};
    std::vector<plat::Table::StretchRead> com{{m_registro.get(), periodoTipo}};
    if (m_eventos.active() && m_eventos.indexName() == kIndiceEventos) com.push_back({&m_eventos, periodoTipo});
    return com;
}

std::vector<int> MotorCalculo::lugaresDoTrecho(int vaga, std::set<QString>& vistos, bool pulaVistos)
{
    std::vector<int> lugares;
    const int pCondicao = posicao(tbCadFun, "CONDICAO"), pCalcFlag = posicao(tbCadFun, "CALC_FLAG");
    const int pCodfun = posicao(tbCadFun, "CODFUN"), pAfast = posicao(tbCadFun, "DT_AFAST");
    for (int i = 0; int(lugares.size()) < vaga; ++i) {
        const QVariant* condicao = tbCadFun.rowAheadValue(i, pCondicao);
        const QVariant* calcFlag = tbCadFun.rowAheadValue(i, pCalcFlag);
        const QVariant* codigo = tbCadFun.rowAheadValue(i, pCodfun);
        const QVariant* afast = tbCadFun.rowAheadValue(i, pAfast);
        if (!condicao || !calcFlag || !codigo || !afast) break;
        if (pulaVistos && m_trechoVisto.count(codigo->toString())) continue;
        vistos.insert(codigo->toString());
        if (plat::integerValue(*condicao) == 0 || plat::integerValue(*calcFlag) == 1) continue;
        if (estado.ModoCalculo != 1 && !afast->isNull() && !afast->toString().isEmpty()) continue;
        lugares.push_back(i + 1);
    }
    return lugares;
}

void MotorCalculo::enviaTrechoAdiante(const QString& codfun)
{
    // As many as the group has room for beside those its stretches hold still.
    if (!m_lote || !m_trechoAdiante.empty()) return;
    const int restantes = int(std::distance(m_trecho.lower_bound(codfun), m_trecho.end()));
    const int vaga = std::min(kTrechoMaximo, funcionariosPorLote - m_lote->funcionarios - restantes);
    if (vaga <= 0) return;
    std::set<QString> vistos;
    const std::vector<int> lugares = lugaresDoTrecho(vaga, vistos, true);
    if (lugares.empty() || !tbCadFun.sendStretch(lugares, posicao(tbCadFun, "CODFUN"), comTrecho())) return;
    m_trechoAdiante = std::move(vistos);
}

bool MotorCalculo::travaFuncionario()
{
    // Her events key goes with her record's lock: an event open for editing elsewhere refuses
    // it, and none is edited elsewhere while the group holds it.
    const QString codfun = campoDe(tbCadFun, "CODFUN").asString();
    const auto trava = [&] {
        tbCadFun.lockEventsWithNextEdit(codfun, true);
        tbCadFun.edit();
    };
    for (;;) {
        try {
            trava();
            return true;
        } catch (const plat::LockConflict&) {
            // The group holds whole employees only: committed, so that no batch is open while
            // the question waits.
            confirmaLote();
            // An event save of the employee holds her record for a moment only: no question
            // for that.
            const QDateTime inicio = plat::clock().now();
            while (inicio.msecsTo(plat::clock().now()) < kEsperaTravaCurta) {
                plat::pause(20);
                try {
                    trava();
                    return true;
                } catch (const plat::LockConflict&) {
                }
            }
            if (!m_retida.tentaNovamente()) return false;
        }
    }
}

void MotorCalculo::carregaFilial()
{
    DadosFilial& f = func().filial;
    // For every employee, not only those with DT_AFAST set: otherwise nobody would get rest
    // reflexes.
    f.HorasDescansoMes = MoedaCampo(campoDe(tbFilial, "HORAS_DESC"));
    f.HorasUteisMes = MoedaCampo(campoDe(tbFilial, "HORAS_MES"));
    // Without the month's working hours no rest reflex is worked out: said once per run.
    if (f.HorasUteisMes.zero() && m_avisadosSemItem.insert(QStringLiteral("#HORAS_MES")).second)
        m_retida.log(QString::fromUtf8("Filial sem horas úteis do mês (HORAS_MES): os reflexos no descanso semanal "
                                       "remunerado não foram calculados"));
    f.FVALOR = MoedaCampo(campoDe(tbFilial, "FVALOR"));
    const calc::TabelasTaxas& tabelas = TabelasDaExecucao();
    if (const auto teto = tabelas.find(schema::TabelaTetoInss); teto != tabelas.end()) {
        f.TetoInss = teto->second.col2;
    } else if (!m_avisouTeto) {
        // Without the ceiling every INSS would come out 0 and pass for a result.
        m_avisouTeto = true;
        m_retida.log(QString::fromUtf8("Tabela de INSS \"013\" não localizada: teto do INSS zero"));
    }
}

void MotorCalculo::carregaFuncionario()
{
    DadosFuncionario& d = func().func;
    d.CODFUN = campoDe(tbCadFun, "CODFUN").asString();
    d.NOME = campoDe(tbCadFun, "NOME").asString();
    d.CAUS_RESC = campoDe(tbCadFun, "CAUS_RESC").asString().trimmed();
    d.CENTCUSTO = campoDe(tbCadFun, "CENTCUSTO").asString();
    const std::optional<Moeda> vlrSalar = SalarioCadastrado(campoDe(tbCadFun, "VLR_SALAR"));
    d.SemSalario = !vlrSalar;
    d.VLR_SALAR = vlrSalar.value_or(Moeda());
    d.COBERTURA = MoedaCampo(campoDe(tbCadFun, "COBERTURA"));
    d.VLR_FGTSBA = MoedaCampo(campoDe(tbCadFun, "VLR_FGTSBA"));
    d.TIPO_PAG = int(campoDe(tbCadFun, "TIPO_PAG").asInteger());
    d.HR_SEMAN = int(campoDe(tbCadFun, "HR_SEMAN").asInteger());
    d.INSALUBRE = int(campoDe(tbCadFun, "INSALUBRE").asInteger());
    d.PERICULOS = int(campoDe(tbCadFun, "PERICULOS").asInteger());
    d.CALCULO = int(campoDe(tbCadFun, "CALCULO").asInteger());
    d.CONDICAO = int(campoDe(tbCadFun, "CONDICAO").asInteger());
    d.DEPENDEN = int(campoDe(tbCadFun, "DEPENDEN").asInteger());
    const QString quem = QString::fromUtf8("Funcionário ") + d.CODFUN + QLatin1Char(' ') + d.NOME;
    if (d.SemSalario)
        m_retida.log(quem + QString::fromUtf8(": sem salário (VLR_SALAR vazio, inválido ou negativo);"
                                              " nada calculado sobre o salário"));
    if (d.DEPENDEN < 0) {
        // A negative count would raise the income tax instead of lowering it.
        m_retida.log(quem + QString::fromUtf8(": dependentes ") + QString::number(d.DEPENDEN) +
                     QString::fromUtf8(" negativos, contados como 0"));
        d.DEPENDEN = 0;
    }
    const plat::Field afast = campoDe(tbCadFun, "DT_AFAST");
    d.DT_AFAST = afast.isNull() ? QDate() : afast.asDate();
    func().CodFunEvento = d.CODFUN;
}

MotorCalculo::Fim MotorCalculo::calculaNoLote()
{
    if (!m_lote) abreLote();
    m_lote->marcaFuncionario();
    m_noFuncionario = true;
    m_caixasAntes = m_retida.retidas();
    m_reflexosAntes = qsizetype(m_reflexosGrupo.size());
    m_registradas.clear();
    m_itensConhecidos = false;
    leRegistrosAntes();
    for (const PassoFolha& p : passosAntesEventos)
        if (p.executa) p.executa(*this);
    if (lacoEventos() == Fim::Bloqueado) {
        // Nobody's record waits held while the clerk is asked: the group's commit lets them go.
        desfazFuncionario();
        confirmaLote();
        return Fim::Bloqueado;
    }
    // The events' writes go now: a server stores them while the generated items are worked out.
    m_lote->banco.sendWrites();
    // An hour row that no pricing rule reached would pass 1.00 off as its amount.
    for (const QString& item : func().ValorProvisorio)
        m_retida.log(QString::fromUtf8("Funcionário ") + func().func.CODFUN + QLatin1Char(' ') + func().func.NOME +
                         QString::fromUtf8(": ocorrência ") + item +
                         QString::fromUtf8(" sem regra de cálculo, ficou com o valor provisório 1,00"));
    for (const PassoFolha& p : passosGerados)
        if (p.executa) p.executa(*this);
    apagaAnterioresRestantes();
    // The employee record goes back with the group, which releases its lock.
    tbCadFun.post();
    m_lote->fechaFuncionario();
    m_noFuncionario = false;
    if (m_lote->funcionarios >= funcionariosPorLote || m_lote->tempo.elapsed() >= msPorLote) confirmaLote();
    return Fim::Calculado;
}

MotorCalculo::Fim MotorCalculo::lacoEventos()
{
    EstadoFuncionario& f = func();
    const DadosFuncionario& d = f.func;
    if (!MudaChave(m_eventos, kIndiceEventos)) {
        // The run goes on; a table left closed ends it with the layer's error below.
    }
    const QString ano = periodo().ano, mes = periodo().mes, tipo = estado.TipoFolhaCalculo;
    // A range on the employee's key reads the employee's rows only, and knows it read them
    // all: the step past the last one reads nothing (a plain seek read on into the next
    // employee's rows).
    const plat::FieldValues chave = {{QStringLiteral("OCORRANO"), ano}, {QStringLiteral("OCORRMES"), mes},
                                     {QStringLiteral("TIPOFOLHA"), tipo}, {QStringLiteral("CODFUN"), d.CODFUN}};
    m_eventos.setRange(chave, chave);
    m_retida.iniciaEventos();
    m_itensDoFuncionario.clear();
    const plat::Field fAno = campoDe(m_eventos, "OCORRANO");
    const plat::Field fMes = campoDe(m_eventos, "OCORRMES");
    const plat::Field fTipo = campoDe(m_eventos, "TIPOFOLHA");
    const plat::Field fCod = campoDe(m_eventos, "CODFUN");
    const plat::Field fHcod = campoDe(m_eventos, "HCODIGO");
    const plat::Field fRefer = campoDe(m_eventos, "REFER");
    const plat::Field fValor = campoDe(m_eventos, "VALOR");
    const plat::Field fCusto = campoDe(m_eventos, "CENTCUSTO");
    const plat::Field fFlag = campoDe(m_eventos, "FLAG");
    if (m_outrosCampos.empty()) {
        static const char* const escritos[] = {"OCORRANO", "OCORRMES", "TIPOFOLHA", "HCODIGO", "CODFUN", "REFER", "VALOR", "FLAG"};
        for (int i = 0; i < m_eventos.fieldCount(); ++i)
            if (std::none_of(std::begin(escritos), std::end(escritos),
                             [&](const char* n) { return m_eventos.field(i).fieldName().compare(QLatin1String(n), Qt::CaseInsensitive) == 0; }))
                m_outrosCampos.push_back(i);
    }
    for (; !m_eventos.eof(); m_eventos.next()) {
        if (!fAno.asStringIs(ano) || !fMes.asStringIs(mes) || !fTipo.asStringIs(tipo) || !fCod.asStringIs(d.CODFUN)) break;
        if (!m_registrosAntes.empty() && fFlag.asStringIs(schema::FlagCalculado)) {
            if (const QString item = fHcod.asString(); anterior(item)) {
                // A row of the earlier run: absent to the calculation; the item write finds it here.
                LinhaAnterior& a = m_anteriores[item];
                a.refer = MoedaCampo(fRefer);
                a.valor = MoedaCampo(fValor);
                a.comoGravada = !fRefer.isNull() && !fValor.isNull() &&
                                std::all_of(m_outrosCampos.begin(), m_outrosCampos.end(),
                                            [&](int i) { return m_eventos.field(i).isNull(); });
                continue;
            }
        }
        m_retida.avancaEvento();
        f.HcodigoEvento = fHcod.asString();
        m_itensDoFuncionario.insert(f.HcodigoEvento);
        f.ReferEvento = MoedaCampo(fRefer);
        f.ValorEvento = MoedaCampo(fValor);
        if (!LocalizaItem(f.HcodigoEvento)) {
            m_retida.log(QString::fromUtf8("Funcionário ") + d.CODFUN + QLatin1Char(' ') + d.NOME +
                         QString::fromUtf8(": histórico da ocorrencia não localizado: ") + f.HcodigoEvento);
            continue;
        }
        f.HPERC = m_item->HPERC;
        f.HPARAMETRO = m_item->HPARAMETRO;
        // A row brought from the vacation payroll keeps what that payroll paid.
        const int regra = f.TrazidasFerias.count(f.HcodigoEvento) ? int(PrecoValorLancado) : RegraPrecoEvento(*m_item, tipo);
        const PrecoEvento preco = PrecificaEvento(regra, d.TIPO_PAG, f.HPERC, f.ReferEvento,
                                                  d.VLR_SALAR, d.HR_SEMAN, f.ValorEvento);
        if (preco.resultado == PrecoEvento::SemHorasSemanais) {
            m_retida.log(QString::fromUtf8("Funcionário ") + d.CODFUN + QLatin1Char(' ') + d.NOME +
                             QString::fromUtf8(" sem horas semanais: ocorrência ") + f.HcodigoEvento +
                             QString::fromUtf8(" não calculada"));
            continue;
        }
        if (preco.resultado != PrecoEvento::Precificado) continue;
        if (d.SemSalario && regra != PrecoValorLancado) {
            m_retida.log(QString::fromUtf8("Funcionário ") + d.CODFUN + QLatin1Char(' ') + d.NOME +
                             QString::fromUtf8(" sem salário: ocorrência ") + f.HcodigoEvento +
                             QString::fromUtf8(" não calculada"));
            continue;
        }
        // A negative reference (hours typed as -10) is priced as typed, and said: it is almost
        // always a slip, and it lowers the earnings with no other sign.
        if (f.ReferEvento < Moeda() && RegraPrecoEvento(*m_item, tipo) != PrecoValorLancado)
            m_retida.log(QString::fromUtf8("Funcionário ") + d.CODFUN + QLatin1Char(' ') + d.NOME + QString::fromUtf8(": ocorrência ") +
                         f.HcodigoEvento + QString::fromUtf8(" com referência negativa (") + f.ReferEvento.texto(2) +
                         QString::fromUtf8("), calculada em ") + preco.valor.texto(2));
        // An empty REFER or VALOR (a converted company holds such rows) is priced as zero: said,
        // since the row then pays or withholds nothing.
        if ((fRefer.isNull() || fValor.isNull()) && preco.valor.zero())
            m_retida.log(QString::fromUtf8("Funcionário ") + d.CODFUN + QLatin1Char(' ') + d.NOME + QString::fromUtf8(": ocorrência ") +
                         f.HcodigoEvento + (fRefer.isNull() ? QString::fromUtf8(" com referência vazia") : QString::fromUtf8(" com valor vazio")) +
                         QString::fromUtf8(", calculada em ") + preco.valor.texto(2));
        try {
            m_eventos.edit();
        } catch (const plat::LockConflict&) {
            return Fim::Bloqueado;
        }
        GravaMoedaCampo(fValor, preco.valor);
        fCusto.setAsString(d.CENTCUSTO);
        m_eventos.post();
        f.ValorEvento = preco.valor;
        f.ValorProvisorio.erase(f.HcodigoEvento);
        IncidenciaFolha();
    }
    m_itensConhecidos = true;
    return Fim::Calculado;
}

// ---- The employee's write batch ----

void MotorCalculo::abreLote()
{
    if (!m_savepoints) m_savepoints = std::make_unique<Savepoints>(m_base);
    m_lote = std::make_unique<Lote>(m_base, *m_savepoints, campoDe(tbCadFun, "CODFUN").asString());
    m_lote->avisouTeto = m_avisouTeto;
    m_lote->avisadosSemItem = m_avisadosSemItem;
    m_retida.retem();
}

void MotorCalculo::confirmaLote(bool podeRefazer)
{
    if (!m_lote) return;
    try {
        m_lote->commit();
    } catch (const plat::KeyViolation&) {
        // Only an insert sent without waiting meets a key at the commit; the batch is undone.
        if (!podeRefazer || m_insercoesEsperam) throw;
        RefazLote refaz{m_lote->primeiro};
        m_avisouTeto = m_lote->avisouTeto;
        m_avisadosSemItem = std::move(m_lote->avisadosSemItem);
        m_lote.reset();
        m_reflexosGrupo.clear();
        descartaLeitura();
        m_noFuncionario = false;
        m_retida.esquece();
        m_retida.mostra();
        m_insercoesEsperam = true;
        throw refaz;
    }
    m_calculados += m_lote->funcionarios;
    m_lote.reset();
    m_insercoesEsperam = false;
    for (auto& [item, quem] : std::exchange(m_reflexosGrupo, {})) m_reflexosRecusados[item] << quem;
    descartaLeitura();
    m_retida.mostra();
}

void MotorCalculo::desfazLote()
{
    m_noFuncionario = false;
    descartaLeitura();
    if (!m_lote) return;
    m_lote->rollback();
    m_lote.reset();
    m_reflexosGrupo.clear();
    m_retida.descarta();
    m_retida.mostra();
}

void MotorCalculo::desfazFuncionario()
{
    m_noFuncionario = false;
    m_lote->desfazFuncionario();
    m_retida.descarta(m_caixasAntes);
    m_reflexosGrupo.resize(std::size_t(m_reflexosAntes));
}

void MotorCalculo::encerraLoteComErro()
{
    if (!m_lote) return;
    try {
        // The employees of the group before the failing one stay calculated.
        if (m_noFuncionario) desfazFuncionario();
        confirmaLote(false);
    } catch (const std::exception&) {
        desfazLote();
    }
}

// ---- Reads of the employee's rows ----

// The group ended: what was read for it goes, its statements stay for the next group.
void MotorCalculo::descartaLeitura()
{
    if (m_leitura) m_leitura->descarta();
    // The stretch's keys ended with the group's batch.
    m_trecho.clear();
    m_trechoVisto.clear();
    m_trechoAdiante.clear();
}

LeituraDoGrupo& MotorCalculo::leituraDoGrupo()
{
    // Outside a group every read is made for itself.
    if (!m_leitura || !m_lote) {
        const schema::FaixaCodigos faixa(schema::TipoCodigo::Funcionario, CodInicial, CodFinal);
        m_leitura = std::make_unique<LeituraDoGrupo>(m_base, funcionariosPorLote, faixa.ativa() ? faixa.final() : QString());
    }
    return *m_leitura;
}

std::optional<LeituraDoGrupo::Lancamento> MotorCalculo::LinhaLancada(const QString& ano, const QString& mes,
                                                                     const QString& tipo, const QString& item)
{
    const QString& codfun = func().CodFunEvento;
    const Periodo& p = periodo();
    if (ano != p.ano || mes != p.mes || tipo != estado.TipoFolhaCalculo)
        return leituraDoGrupo().lancamento(ano, mes, tipo, item, codfun);
    // The run writes its own period as it goes: read at the moment.
    plat::Table& t = tbOcorrenc;
    if (!MudaChave(t, QString()) && !t.active()) return std::nullopt;
    if (!t.findKey(chaveOcorrenc(ano, mes, tipo, item, codfun)) || LinhaDeCalculoAnterior(t)) return std::nullopt;
    const CamposOcorrenc& c = camposOcorrenc();
    return LeituraDoGrupo::Lancamento{MoedaCampo(t.field(c.refer)), MoedaCampo(t.field(c.valor))};
}

std::optional<Moeda> MotorCalculo::TarifaLinha(const QString& codigo) { return leituraDoGrupo().tarifa(codigo); }

const std::vector<LeituraDoGrupo::Plantao>& MotorCalculo::PlantoesDoFuncionario()
{
    return leituraDoGrupo().plantoes(periodo().ano, periodo().mes, estado.TipoFolhaCalculo, func().func.CODFUN);
}

// ---- Item routines ----

void MotorCalculo::LeCatalogo()
{
    m_item = nullptr;
    m_catalogo.clear();
    const LeitorCatalogo leitor(tbHistFP);
    for (tbHistFP.first(); !tbHistFP.eof(); tbHistFP.next()) {
        ItemCatalogo i = leitor.le();
        m_catalogo.emplace(i.HCODIGO, std::move(i));
    }
}

bool MotorCalculo::LocalizaItem(const QString& hcodigo)
{
    const auto it = hcodigo.isEmpty() ? m_catalogo.end() : m_catalogo.find(hcodigo);
    m_item = it != m_catalogo.end() ? &it->second : nullptr;
    return m_item;
}

std::optional<QString> MotorCalculo::LocalizaOcorrenciaFixa(const QString& papel, TextosPapel textos, AvisoPapelEm em)
{
    QString item;
    if (m_papeisLidos) {
        const auto it = m_papeis.find(papel);
        if (it == m_papeis.end()) {
            m_item = nullptr;
            return std::nullopt;
        }
        item = it->second;
    } else if (tbFixaOcor.findKey({{QStringLiteral("FCODIGO"), papel}})) {
        item = campoDe(tbFixaOcor, "FHISTORICO").asString();
    } else {
        m_item = nullptr;
        return std::nullopt;
    }
    if (!schema::papelConfigurado(item))
        avisaPapel(calc::MensagensPapelSemHistorico(
                       papel, textos == TextosPapel::Padrao ? calc::AvisoPapel::Fixa : calc::AvisoPapel::Ocorrencia),
                   em);
    m_papelLocalizado = {papel, item, em};
    LocalizaItem(item);
    return item;
}

void MotorCalculo::AvisaPapelAusente(const QString& papel)
{
    // An amount of a role FIXAOCOR lacks is not written (a net without its income tax): said
    // once per role and run. Roles that only inform (hours, the contract salary, the bases and
    // ceilings, the totals and nets, worked out again from the rows) change no pay when absent.
    static const QSet<QString> soInformam = {
        schema::papel::SalarioContratual, schema::papel::HorasNormais, schema::papel::HorasDescansoHorista, schema::papel::HorasAutomaticas,
        schema::papel::HorasNoturnasReduzidas, schema::papel::HorasLei3999, schema::papel::HorasFerias, schema::papel::HorasAbono, schema::papel::FaltasFerias,
        schema::papel::Horas13, schema::papel::BaseInss, schema::papel::TetoInss, schema::papel::BaseInssFeriasSeguinte, schema::papel::BaseInss13,
        schema::papel::TetoInss13, schema::papel::BaseIrrf, schema::papel::DeducaoDependentes, schema::papel::BaseIrrf13, schema::papel::DeducaoDependentes13,
        schema::papel::BaseIrrfFerias, schema::papel::DeducaoDependentesFerias, schema::papel::BaseFgts, schema::papel::TotalProventos,
        schema::papel::TotalDescontos, schema::papel::Liquido, schema::papel::LiquidoRescisao, schema::papel::LiquidoFerias};
    if (soInformam.contains(papel)) return;
    if (m_avisadosSemItem.insert(papel + QLatin1Char('/')).second)
        m_retida.log(QStringLiteral("Ocorrencia Fixa nao cadastrada:") + papel +
                     QString::fromUtf8(" - valores do papel não gravados; cadastre a Ocorrencia Fixa e Descalcule a Folha"));
}

void MotorCalculo::avisaPapel(const QStringList& textos, AvisoPapelEm em)
{
    for (const QString& texto : textos) {
        if (em == AvisoPapelEm::Log) m_retida.log(texto);
        else m_retida.mensagem(texto);
    }
}

bool MotorCalculo::GravaOcorrenciaFolha()
{
    const EstadoFuncionario& f = func();
    if (f.ValorEvento.zero()) return true;
    if (schema::papelConfigurado(f.HcodigoEvento) && !m_catalogo.count(f.HcodigoEvento)) {
        // A row under an item the catalogue lacks would join no total (an INSS left out of the
        // deductions overpays the net): nothing is written, and the role is shown once per run
        // as an unconfigured one is.
        const bool doPapel = m_papelLocalizado.item == f.HcodigoEvento;
        const QString papel = doPapel ? m_papelLocalizado.papel : QString();
        if (m_avisadosSemItem.insert(papel + QLatin1Char('/') + f.HcodigoEvento).second)
            avisaPapel(calc::MensagensItemNaoCadastrado(papel, f.HcodigoEvento),
                       doPapel ? m_papelLocalizado.em : AvisoPapelEm::Caixa);
        return false;
    }
    if (!MudaChave(tbOcorrenc, QString())) {
        // As in the events loop: a table left closed ends the run below.
    }
    if (!tbOcorrenc.active()) tbOcorrenc.open();
    const Periodo& p = periodo();
    const QString* const chave[] = {&p.ano, &p.mes, &estado.TipoFolhaCalculo, &f.HcodigoEvento, &f.CodFunEvento};
    const auto achaChave = [&] {
        return tbOcorrenc.findKey(chaveOcorrenc(p.ano, p.mes, estado.TipoFolhaCalculo, f.HcodigoEvento, f.CodFunEvento));
    };
    const CamposOcorrenc& campos = camposOcorrenc();
    const bool doFuncionario = f.CodFunEvento == func().func.CODFUN;
    const auto anteriorVisto = doFuncionario ? m_anteriores.find(f.HcodigoEvento) : m_anteriores.end();
    // An item outside the employee's rows walked by the events loop (and written since) is new.
    const bool novo = m_itensConhecidos && doFuncionario && anteriorVisto == m_anteriores.end() &&
                      !m_itensDoFuncionario.count(f.HcodigoEvento);
    // limpa: a row of the earlier run taken over gets what an insert would give it.
    const auto grava = [&](bool existe, bool limpa) {
        if (existe) {
            if (tbOcorrenc.field(campos.flag).asString() != schema::FlagCalculado) {
                // A row the user typed stays as typed (and counts as the events loop priced it):
                // taken over, it would become a calculated row that the re-run and the undo delete.
                m_retida.log(QString::fromUtf8("Funcionário ") + f.func.CODFUN + QLatin1Char(' ') + f.func.NOME +
                             QString::fromUtf8(": ocorrência ") + f.HcodigoEvento +
                             QString::fromUtf8(" digitada mantida; valor calculado ") +
                             f.ValorEvento.texto(2, QLatin1Char(',')) + QString::fromUtf8(" não gravado"));
                // The commission reflex is written under the commission's own role: a commission
                // typed there costs the employee the reflex, which the clerk is told of.
                if (m_papelLocalizado.papel == schema::papel::Comissao079 && m_papelLocalizado.item == f.HcodigoEvento)
                    m_reflexosGrupo.emplace_back(f.HcodigoEvento, f.func.CODFUN + QLatin1Char(' ') + f.func.NOME);
                return false;
            }
            tbOcorrenc.edit();
            if (limpa)
                for (int i : m_outrosCampos) tbOcorrenc.field(i).clear();
        } else {
            tbOcorrenc.insert();
            for (std::size_t i = 0; i < std::size(chave); ++i) tbOcorrenc.field(campos.chave[i]).setAsString(*chave[i]);
        }
        GravaMoedaCampo(tbOcorrenc.field(campos.refer), f.ReferEvento);
        tbOcorrenc.field(campos.flag).setAsString(schema::FlagCalculado);
        GravaMoedaCampo(tbOcorrenc.field(campos.valor), f.ValorEvento);
        // A new item's key was free when the events loop read the employee's rows in this
        // batch: only another workstation could store it since, which dooms the batch.
        if (existe || !novo || m_insercoesEsperam) tbOcorrenc.post();
        else tbOcorrenc.postNew();
        return true;
    };
    bool gravou = false;
    if (anteriorVisto != m_anteriores.end()) {
        // A row of the earlier run that the events loop passed over: left alone when it holds
        // what the write would store, else stored over in place.
        const LinhaAnterior a = anteriorVisto->second;
        m_anteriores.erase(anteriorVisto);
        m_itensDoFuncionario.insert(f.HcodigoEvento);
        if (a.comoGravada && a.refer == f.ReferEvento && a.valor == f.ValorEvento) gravou = true;
        else {
            const bool existe = achaChave();
            gravou = grava(existe, existe);
        }
    } else {
        try {
            bool existe = !novo && achaChave();
            if (existe && LinhaDeCalculoAnterior(tbOcorrenc)) {
                // Met before the events loop (a step before the events): stored anew, in the
                // place a first run gives it in the employee's walk.
                guarda().apagaLinha(chaveGuarda(), f.HcodigoEvento);
                existe = false;
            }
            gravou = grava(existe, false);
        } catch (const plat::KeyViolation&) {
            // A row the loop did not see: only another workstation can have stored the key
            // since (the steps write through here), met by a group done again with waiting inserts.
            if (!novo) throw;
            tbOcorrenc.cancel();
            if (!achaChave()) throw;
            gravou = grava(true, false);
        }
    }
    if (!gravou) return false;
    if (novo) m_itensDoFuncionario.insert(f.HcodigoEvento);
    registraLinha();
    return true;
}

calculadas::Chave MotorCalculo::chaveGuarda() const
{
    const Periodo& p = periodo();
    return {p.ano, p.mes, estado.TipoFolhaCalculo, estado.funcionario.func.CODFUN};
}

calculadas::GuardaRecalculo& MotorCalculo::guarda()
{
    if (!m_guarda) m_guarda = std::make_unique<calculadas::GuardaRecalculo>(m_base);
    return *m_guarda;
}

void MotorCalculo::leRegistrosAntes()
{
    m_registrosAntes.clear();
    m_anteriores.clear();
    const calculadas::Chave chave = chaveGuarda();
    plat::Table& r = *m_registro;
    // A range on the key's leading fields: one statement, which knows it read every record of
    // the employee (most have none: the first run of the month).
    const plat::FieldValues k = {{QStringLiteral("OCORRANO"), chave.ano}, {QStringLiteral("OCORRMES"), chave.mes},
                                 {QStringLiteral("TIPOFOLHA"), chave.tipo}, {QStringLiteral("CODFUN"), chave.codfun}};
    r.setRange(k, k);
    const plat::Field item = campoDe(r, "HCODIGO");
    for (; !r.eof(); r.next()) m_registrosAntes.insert(item.asString());
}

bool MotorCalculo::anterior(const QString& hcodigo) const
{
    return m_registrosAntes.count(hcodigo) &&
           !m_registradas.count({hcodigo, estado.funcionario.func.CODFUN, estado.AnoMesFolha, estado.TipoFolhaCalculo});
}

bool MotorCalculo::LinhaDeCalculoAnterior(plat::Table& t)
{
    if (m_registrosAntes.empty() || campoDe(t, "FLAG").asString() != schema::FlagCalculado) return false;
    const calculadas::Chave c = chaveGuarda();
    return campoDe(t, "OCORRANO").asString() == c.ano && campoDe(t, "OCORRMES").asString() == c.mes &&
           campoDe(t, "TIPOFOLHA").asString() == c.tipo && campoDe(t, "CODFUN").asString() == c.codfun &&
           anterior(campoDe(t, "HCODIGO").asString());
}

void MotorCalculo::apagaAnterioresRestantes()
{
    // What the guard would have deleted when the employee started and the calculation did not
    // write again.
    if (m_registrosAntes.empty()) return;
    const calculadas::Chave c = chaveGuarda();
    for (const auto& [item, linha] : m_anteriores) guarda().apagaLinha(c, item);
    m_anteriores.clear();
    for (const QString& item : m_registrosAntes)
        if (anterior(item)) guarda().apagaRegistro(c, item);
}

void MotorCalculo::registraLinha()
{
    // A key is new to the record the first time it is written, unless the employee's earlier
    // run recorded it (its record stays).
    const EstadoFuncionario& f = func();
    if (!m_registradas.insert({f.HcodigoEvento, f.CodFunEvento, estado.AnoMesFolha, estado.TipoFolhaCalculo}).second) return;
    if (f.CodFunEvento == f.func.CODFUN && m_registrosAntes.count(f.HcodigoEvento)) return;
    if (!m_novosRegistros) m_novosRegistros = std::make_unique<plat::BulkAppend>(m_base, calculadas::NomeTabela);
    const Periodo& p = periodo();
    std::vector<QVariant>& valores = m_valoresRegistro;
    valores.resize(5);
    valores[0] = p.ano;
    valores[1] = p.mes;
    valores[2] = estado.TipoFolhaCalculo;
    valores[3] = f.CodFunEvento;
    valores[4] = f.HcodigoEvento;
    m_novosRegistros->append(valores);
}

void MotorCalculo::IncidenciaFolha()
{
    if (!m_item) return;
    EstadoFuncionario& f = func();
    AcumulaItem(*m_item, f.ReferEvento, f.ValorEvento, f.acum);
}

bool MotorCalculo::GravaPapel(const QString& papel, Moeda valor, Moeda refer, bool acumula, TextosPapel textos)
{
    EstadoFuncionario& f = func();
    f.ValorEvento = valor;
    f.ReferEvento = refer;
    const auto item = LocalizaOcorrenciaFixa(papel, textos);
    if (!item) {
        if (!valor.zero()) AvisaPapelAusente(papel);
        return false;
    }
    f.HcodigoEvento = *item;
    if (!GravaOcorrenciaFolha()) return false;
    if (acumula) IncidenciaFolha();
    return true;
}

int CalculaFuncionarioExterno(const QString& codfun, int modo, InteracaoCalculo* interacao, const QString& baseDados)
{
    MotorCalculo m(interacao, baseDados);
    m.abre();
    m.CodInicial = m.CodFinal = codfun;
    m.estado.ChamadaExterna = true;
    m.estado.ModoCalculo = modo;
    m.estado.SalarioFamilia = false;
    m.executa();
    m.fecha();
    return m.Calculados();
}
