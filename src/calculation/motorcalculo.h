#pragma once
// The monthly payroll engine without widgets: the run over a range of employees, the employee
// steps, the events loop with its pricing, the generated steps in their order (passosfolha.h),
// and the item routines that every step uses (LocalizaOcorrenciaFixa, GravaOcorrenciaFolha,
// IncidenciaFolha).
//
// The form `TfoCalculosFolha` is a thin view over it; the vacation, 13th-salary and termination
// calculations drive it for one employee (see CalculaFuncionarioExterno).
//
// Rules of the run:
// - The branch record is the first row of "FILIAL.db" in key order; the engine always
//   calculates its current month (DATA_FOLHA) and type (TIPO_FOL), whatever a caller preset.
//   Without a branch row or with DATA_FOLHA empty the run is refused with a box before any
//   write (folhafilial.h).
// - Employees are walked in CODFUN order; with both range codes given, only codes between them
//   (as texts) count. Dismissed employees (CONDICAO 0) and those with CALC_FLAG 1 are passed
//   over without a message.
// - Employees are calculated in groups, one write batch each: a group is committed after
//   `funcionariosPorLote` employees or `msPorLote` of work, whichever comes first, so that the
//   run pays few commits and other workstations wait at most one group's time. An employee's
//   re-run guard (linhascalculadas.h), steps before the events, events loop, generated steps
//   and stored-back record start at a savepoint of the group, so one employee can be undone
//   while those before it stay; a crash loses the open group as a whole. Either way every
//   employee is wholly calculated or as before. The batches are handed to the OS unsynced and
//   the run syncs once at its end (also when it ends on an error).
// - The employee record is locked (edit mode) while the employee is calculated, with her
//   events key (no other edit of her event rows meanwhile). On a server, where the run walks
//   every employee in order, the group's batch takes them a stretch at a time: from the first
//   employee it reaches that no stretch held, those after her that the walk holds in hand and
//   would calculate, as many as the group has room for and at most 50, have their record and
//   events keys taken in one statement, as locks that end with the group's transaction (none
//   is let go before, nor left behind on an error path), with their records, events and re-run
//   records read under them in the same round trip; each is then calculated from what was read
//   there, with no lock or read of her own. An employee whose key another holder has is left
//   out of the stretch and locked when reached, as below (the "Registro bloqueado" question);
//   so is one the stretch passed over (a termination that may have been calculated). A stretch
//   is read between two employees, never under one's savepoint, whose undo would let its keys
//   go. Elsewhere (SQLite, a range of codes, an employee left out) her record is locked when
//   she is reached; on a server the locks of her event rows of the run's period are taken with
//   it, in its round trip, by the statement that reads those rows, and her re-run records are
//   read there too. What the run wrote since a stretch was read is checked against it: a
//   write that may have changed an employee's rows has them read again when she is reached
//   (under the keys the batch holds). When the user gives up on a locked record or event row,
//   "FUNCIONARIO <NOME> NAO CALCULADO" is shown and the run goes on with the next employee,
//   which keeps its rows as they were. The question is asked with no batch open (so no other
//   workstation waits on it): before it the group is committed, a locked event row's employee
//   undone first, and a retry calculates the employee again from the start in a new group.
// - The steps before the events write hour rows with the placeholder amount 1.00 for the loop
//   to price; one that no pricing rule reaches keeps 1.00 and is named in the run's log.
// - Any other error ends the run: the employee's batch is undone, the pending edit of the
//   employee record is cancelled (its lock released) and the error reaches the caller; the
//   employees before it (their group included) stay calculated.
// - No box and no question while a batch is open (it holds the folder's write lock, so every
//   other workstation's save would wait for the person at the screen): boxes asked for inside
//   it are kept and shown, in their order, right after its commit; those of an undone batch
//   are dropped (a retry asks for them again). The lines of the run's log go out at the same
//   time, those of an undone batch too.
// - A commission reflex (role 079) that meets a row the user typed under 079's own item is not
//   written: the typed row stays (see GravaOcorrenciaFolha) and the reflex leaves the pay. The
//   role, its item and the employees of the groups committed are named in one box after the
//   run's last commit, so that the clerk can move the commission to an item of its own.
// - The run ends with "Procedimento concluído!" only when it calculated someone; otherwise the
//   closing box says that nobody was calculated (fimcalculo.h). A driven run shows neither.
// - On a server, a generated item that the employee's rows did not hold is inserted without
//   waiting for the server: the events loop read those rows inside the group's batch, so only
//   another workstation could store the key since. When one did, the group's commit fails on
//   the key: the group is undone and calculated again from its first employee, its inserts
//   waiting this time (the row found then is kept as typed, see GravaOcorrenciaFolha).
#include "estadocalculo.h"
#include "itemfolha.h"
#include "itensfolha.h"
#include "leituragrupo.h"
#include "passosfolha.h"
#include "data/db.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// What the engine shows and asks, so that the form shows it and tests script it. The default
// shows message boxes through the message service and keeps the log lines.
class InteracaoCalculo {
public:
    virtual ~InteracaoCalculo() = default;
    // A plain message box that waits for OK.
    virtual void mensagem(const QString& texto);
    // The run's log (`Memo1`).
    virtual void limpaLog() { linhas.clear(); }
    virtual void log(const QString& linha) { linhas << linha; }
    // `ProgressBar1`: the employee records of the run; `ProgressBar2`: the current employee's rows.
    virtual void iniciaFuncionarios(int /*total*/) {}
    virtual void avancaFuncionario() {}
    virtual void terminaFuncionarios() {}
    virtual void iniciaEventos() {}
    virtual void avancaEvento() {}
    // Another workstation holds the record: true to try again (the retry box of EditaRegistro).
    virtual bool tentaNovamente();

    QStringList linhas;
};

// The engine's view of its caller's interaction: while the engine's write batch is open, boxes
// are kept instead of shown; log lines, progress and questions pass straight through (the
// engine asks only with no batch open).
class InteracaoRetida : public InteracaoCalculo {
public:
    explicit InteracaoRetida(InteracaoCalculo& fora) : m_fora(fora) {}
    void mensagem(const QString& texto) override;
    void limpaLog() override { m_fora.limpaLog(); }
    void log(const QString& linha) override;
    void iniciaFuncionarios(int total) override { m_fora.iniciaFuncionarios(total); }
    void avancaFuncionario() override { m_fora.avancaFuncionario(); }
    void terminaFuncionarios() override { m_fora.terminaFuncionarios(); }
    void iniciaEventos() override { m_fora.iniciaEventos(); }
    void avancaEvento() override { m_fora.avancaEvento(); }
    bool tentaNovamente() override { return m_fora.tentaNovamente(); }

    // From retem() on, boxes and log lines are kept; mostra() gives out the kept ones (the
    // lines first) and stops keeping.
    void retem() { m_retendo = true; }
    void mostra();
    // The boxes kept so far, and dropping those kept after such a count.
    qsizetype retidas() const { return m_caixas.size(); }
    void descarta(qsizetype desde = 0);
    // Drops every box and line kept: the work that asked for them is done again.
    void esquece();

private:
    InteracaoCalculo& m_fora;
    bool m_retendo = false;
    QStringList m_caixas;
    QStringList m_linhas;
};

// Which pair of texts an unconfigured role shows.
enum class TextosPapel {
    Padrao,       // "Ocorrencia Fixa sem Historico:" R / "Corrija a Ocorrencia Fixa e Descalcule a Folha"
    Alternativo,  // "Ocorrencia Fixa sem historico: " R / "Corrija a Ocorrencia e Descalcule a Folha"
};

// Where they go: message boxes, or two lines of the run's log (the vacation import).
enum class AvisoPapelEm { Caixa, Log };

namespace calculadas {
class GuardaRecalculo;
struct Chave;
}

class MotorCalculo {
public:
    // The tables live in the database (alias or folder); interacao is not owned (nullptr: the
    // default boxes).
    explicit MotorCalculo(InteracaoCalculo* interacao = nullptr, const QString& baseDados = QStringLiteral("Folha"));
    ~MotorCalculo();
    MotorCalculo(const MotorCalculo&) = delete;
    MotorCalculo& operator=(const MotorCalculo&) = delete;

    // Opens the tables (FormCreate) and takes TipoFolhaCalculo from the branch.
    void abre();
    // Closes them (FormClose).
    void fecha();

    // ---- What a caller sets before a run ----
    QString CodInicial;   // eFtCodInicial
    QString CodFinal;     // eFtCodFinal
    EstadoCalculo estado; // ModoCalculo, ChamadaExterna, SalarioFamilia, Automatico; the run state
    // The size of a group of employees in one write batch: employees, and milliseconds of work.
    int funcionariosPorLote = 100;
    int msPorLote = 250;

    // The steps of this engine, in order; a copy of the default tables, so that a test may
    // replace one.
    std::vector<PassoFolha> passosAntesEventos = PassosAntesEventos();
    std::vector<PassoFolha> passosGerados = PassosItensGerados();

    // The run (BotaoCalcularFolhaClick). Errors propagate after the clean-up above.
    void executa();
    // The employees that the last run calculated (their groups committed).
    int Calculados() const { return m_calculados; }

    // ---- Item routines for the steps ----
    // The item code of the role, or none when "FIXAOCOR.db" has no row for it. Leaves the
    // current catalogue item on the role's item (or on none).
    // Logs once per role and run that an amount of a role FIXAOCOR lacks was not written.
    void AvisaPapelAusente(const QString& papel);
    std::optional<QString> LocalizaOcorrenciaFixa(const QString& papel, TextosPapel textos = TextosPapel::Padrao,
                                                  AvisoPapelEm em = AvisoPapelEm::Caixa);
    // Makes the item the current catalogue item; false when the catalogue lacks it. The
    // catalogue is read once when the run starts (one version of it for the whole run); the
    // lookups do not move the cursor tbHistFP: steps read the item through itemAtual().
    bool LocalizaItem(const QString& hcodigo);
    // Reads the catalogue (done by executa; a caller of the item routines outside a run calls it).
    void LeCatalogo();
    // The current catalogue item, or nullptr.
    const ItemCatalogo* itemAtual() const { return m_item; }
    // Writes the current item (FLAG "*"); a zero ValorEvento writes nothing. False when the
    // item is refused:
    // - an item the catalogue lacks (an item code from "001" on): it would join no total; the
    //   role and item are shown once per run, as an unconfigured role is (in the same place);
    // - the key holds a row the user typed (FLAG not "*"): a generated item never takes it
    //   over; the typed row keeps its values and counts as the events loop priced it, and a
    //   line in the log names the amount not written.
    // A row of the key that a calculation wrote ("*") is taken over.
    bool GravaOcorrenciaFolha();
    // Accumulates the current item by the current catalogue item's flags.
    void IncidenciaFolha();
    // Whether the current row of a cursor on "OCORRENC.db" is one of the current employee's
    // rows of an earlier run that this calculation has not written again (FLAG "*", recorded
    // for the re-run guard): to the calculation it is absent, as if deleted when the employee
    // started; it is stored over when written again and deleted when the employee ends.
    bool LinhaDeCalculoAnterior(plat::Table& t);
    // One generated item: ValorEvento/ReferEvento, the role's lookup, the write and, when asked,
    // the accumulation. False when the role has no row or the write was refused (then nothing
    // is accumulated).
    bool GravaPapel(const QString& papel, Moeda valor, Moeda refer, bool acumula,
                    TextosPapel textos = TextosPapel::Padrao);

    // ---- What the steps read ----
    // The current event employee's row of the item in a period and type (REFER and VALOR), or
    // none; a row of the employee's earlier run that this calculation has not written again is
    // none. The run's own period and type come from tbOcorrenc, which is left on the row; any
    // other from what was read for the employee's group (leituragrupo.h).
    std::optional<LeituraDoGrupo::Lancamento> LinhaLancada(const QString& ano, const QString& mes, const QString& tipo,
                                                           const QString& item);
    // VALOR of the transport line's row of "LINHA.db", or none.
    std::optional<Moeda> TarifaLinha(const QString& codigo);
    // The employee's shift rows of "MOVPLANT.db" in the run's period and type, read for the group.
    const std::vector<LeituraDoGrupo::Plantao>& PlantoesDoFuncionario();
    // A field of one of the engine's open tables by name; its position is found once per open.
    plat::Field campoDe(plat::Table& t, const char* nome);
    // The rate tables ("TABELAS.db"), read once per run (on first use outside one).
    const calc::TabelasTaxas& TabelasDaExecucao();
    EstadoFuncionario& func() { return estado.funcionario; }
    Acumuladores& acum() { return estado.funcionario.acum; }
    InteracaoCalculo& interacao() { return m_retida; }
    QString baseDados() const { return m_base; }

    // The form's tables (alias "Folha"). tbOcorrenc is the one the item write and the steps'
    // lookups use; the events loop walks a cursor of its own on the same table, so that the
    // item writes of the steps do not move it.
    plat::Table tbFilial, tbCadFun, tbHistFP, tbTabelas, tbFixaOcor, tbDepende, tbPlantoes, tbMovPlant,
        tbOcorrenc, TbLinhas;

private:
    enum class Fim { Calculado, Bloqueado };
    void calculaFuncionario();
    void calculaNomeandoEstouro();
    void carregaFilial();
    void carregaFuncionario();
    Fim calculaNoLote();
    Fim lacoEventos();
    bool noTrecho(const QString& codfun);
    void enviaTrechoAdiante(const QString& codfun);
    std::vector<plat::Table::StretchRead> comTrecho();
    // The places of the walk's rows after the current one that a stretch takes, up to `vaga`;
    // each row looked at is marked in `vistos`.
    std::vector<int> lugaresDoTrecho(int vaga, std::set<QString>& vistos, bool pulaVistos);
    bool travaFuncionario();
    void naoCalculado();
    void registraLinha();
    void leRegistrosAntes();
    void apagaAnterioresRestantes();
    bool anterior(const QString& hcodigo) const;
    calculadas::Chave chaveGuarda() const;
    calculadas::GuardaRecalculo& guarda();
    void abreLote();
    // podeRefazer: a key found taken by the commit throws RefazLote (else the KeyViolation).
    void confirmaLote(bool podeRefazer = true);
    void desfazLote();
    void avisaPapel(const QStringList& textos, AvisoPapelEm em);
    void desfazFuncionario();
    void encerraLoteComErro();
    LeituraDoGrupo& leituraDoGrupo();
    void descartaLeitura();

    QString m_base;
    InteracaoCalculo m_padrao;
    InteracaoRetida m_retida;
    std::unordered_map<QString, ItemCatalogo> m_catalogo;
    plat::Table m_eventos;                         // "OCORRENC.db" walked by the events loop
    const ItemCatalogo* m_item = nullptr;          // in m_catalogo, which a run does not change
    bool m_avisouTeto = false;
    // The last role looked up, so that a refused write names it.
    struct PapelLocalizado {
        QString papel, item;
        AvisoPapelEm em = AvisoPapelEm::Caixa;
    } m_papelLocalizado;
    std::set<QString> m_avisadosSemItem;           // role/item shown as not in the catalogue
    std::unique_ptr<plat::Table> m_registro;       // "CALCOCOR.db"
    std::unique_ptr<plat::BulkAppend> m_novosRegistros;
    // Keys written for this employee: item, employee, month, sheet type (the parts that differ
    // most first, so that most compares end at the first part).
    struct HashRegistrada {
        size_t operator()(const std::array<QString, 4>& k) const noexcept { return qHashMulti(0, k[0], k[1], k[2], k[3]); }
    };
    std::unordered_set<std::array<QString, 4>, HashRegistrada> m_registradas;
    // The re-run guard's view of the employee: the items recorded when the employee started,
    // and the recorded "*" rows that the events loop passed over and that were not written
    // again, with what they hold.
    std::set<QString> m_registrosAntes;
    struct LinhaAnterior {
        Moeda refer, valor;
        bool comoGravada = false;   // REFER and VALOR set, every other field blank: as the item write stores it
    };
    std::map<QString, LinhaAnterior> m_anteriores;
    std::vector<int> m_outrosCampos;               // "OCORRENC.db" fields the item write leaves blank
    struct Lote;
    std::unique_ptr<Lote> m_lote;
    struct Savepoints;
    std::unique_ptr<Savepoints> m_savepoints;      // prepared on the first group, kept while open
    std::unique_ptr<LeituraDoGrupo> m_leitura;     // the open group's; what it read is dropped when it ends
    std::unique_ptr<calculadas::GuardaRecalculo> m_guarda;
    // Read once per run: the fixed roles (role -> item code) and the rate tables. Outside a run
    // the roles are looked up in the table.
    std::map<QString, QString> m_papeis;
    bool m_papeisLidos = false;
    std::optional<calc::TabelasTaxas> m_tabelas;
    std::map<std::pair<const plat::Table*, const char*>, int> m_posicoes;
    int posicao(plat::Table& t, const char* nome);
    // On a server, a walk of every employee locks and reads them a stretch at a time (see
    // noTrecho): the codes the group's batch holds so, and those its stretches passed over.
    bool m_trechos = false;
    std::set<QString> m_trecho, m_trechoVisto;
    std::set<QString> m_trechoAdiante;             // the rows the stretch sent ahead looked at
    int m_antesDoAdiante = 0;                      // the stretch's employees to go before it is sent
    // The run's month split as estado.ano() and estado.mes() split it, once per month.
    struct Periodo {
        QString anoMes, ano, mes;
    };
    mutable Periodo m_periodo;
    const Periodo& periodo() const;
    // The fields of "OCORRENC.db" that the item write sets, found once per open of the tables.
    struct CamposOcorrenc {
        int chave[5];                              // OCORRANO, OCORRMES, TIPOFOLHA, HCODIGO, CODFUN
        int refer, valor, flag;
    };
    std::optional<CamposOcorrenc> m_camposOcorrenc;
    const CamposOcorrenc& camposOcorrenc();
    // A key of "OCORRENC.db" for a lookup, its names given once.
    plat::FieldValues m_chaveOcorrenc;
    const plat::FieldValues& chaveOcorrenc(const QString& ano, const QString& mes, const QString& tipo,
                                           const QString& item, const QString& codfun);
    std::vector<QVariant> m_valoresRegistro;       // a record's values, reused from record to record
    // The item codes of the employee's rows of the period and type, known once the events loop
    // walked them: an item write outside them needs no key lookup before its insert.
    std::unordered_set<QString> m_itensDoFuncionario;
    bool m_itensConhecidos = false;
    bool m_noFuncionario = false;                 // the employee's savepoint is open
    // The group is being calculated again after a key found taken: its inserts wait.
    bool m_insercoesEsperam = false;
    struct RefazLote;
    qsizetype m_caixasAntes = 0;                   // boxes kept before the current employee
    int m_calculados = 0;                          // employees of the run's committed groups
    // Commission reflexes refused by a typed row: (item, employee) of the open group, and the
    // employees of the committed groups by item.
    std::vector<std::pair<QString, QString>> m_reflexosGrupo;
    qsizetype m_reflexosAntes = 0;                 // of the group's, before the current employee
    std::map<QString, QStringList> m_reflexosRecusados;
    void avisaReflexosRecusados();
};

// The calling contract without the form: one employee's calculation in the given mode (1
// termination, 2 13th salary, 3 vacation), with no closing message and no family allowance.
// Runs after the caller wrote its own rows; the caller holds no write batch of the folder, and
// releases the keys of its "*" rows from the re-run guard (calculadas::LiberaLinhaCalculada) so
// that a key the engine wrote in an earlier run is not taken for the engine's own.
// Returns the employees calculated (0 or 1).
int CalculaFuncionarioExterno(const QString& codfun, int modo, InteracaoCalculo* interacao = nullptr,
                              const QString& baseDados = QStringLiteral("Folha"));
