// The accounting data module (global instance MDContabilidad): the
// accounting parameters (PARACONT), the account hierarchy, the fiscal
// calendar and tax periods, and the register lookups the sales documents and
// the tax returns read. Every statement binds its values; every write of a
// document joins the caller's transaction (TTransaccion), so a failure leaves
// nothing half written. A failure is a failure to the caller (false, 0, an
// empty text or "Error:"), never an error text read as data. The sales
// documents reach this module and the bills module (MDEfectos) through the
// hooks below; the accounting ones are installed by RegistrarModulosContabilidad.
#pragma once

#include <accounting/RepartoAnalitica.h>
#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace qvn {

class TQVNTable;

// Routines of the unit the accounting operations share.
// The text as a whole number; 0 when it is not one.
int TextoAEntero(const QString &Texto);
// The letters a to z of the text in upper case, in order; every other character dropped.
QString LetrasDeTexto(const QString &Texto);
// The same keeping the digits as well.
QString LetrasYDigitosDeTexto(const QString &Texto);
// A period "yyyy/mm": four digits, "/", two digits from 00 to 12.
bool EsTextoPeriodoValido(const QString &Texto);
// Only letters a to z (either case); with a Nombre, a refusal is warned.
bool EsTextoSoloLetras(const QString &Texto, const QString &Nombre = {});
// Only letters a to z and digits; with a Nombre, a refusal is warned.
bool EsTextoAlfanumerico(const QString &Texto, const QString &Nombre = {});
// Every trailing zero of the number turned into a nine: 500000 gives 599999.
qint64 CerosFinalesANueves(qint64 Numero);
// The quarter (1 to 4) of the date's month.
int TrimestreDeFecha(const QDate &Fecha);
// The working calendar (CALLABOR, read through vwZembro_CalendarioLaboral)
// of a year without any day yet gets every day of it: Monday to Friday
// working ("SI"), the others not ("NO"); the company then marks its holidays.
void CompletarCalendarioLaboral(int Anio);

// The fiscal calendar of a start month (1 to 12; any other value counts as
// 1): the year a date belongs to, named by the calendar year it begins in,
// and its first and last day. The database function fnZembro_GetEjercicio
// answers with the same routine.
int EjercicioDeFecha(const QDate &Fecha, int MesInicio);
QDate InicioEjercicio(int Ejercicio, int MesInicio);
QDate FinEjercicio(int Ejercicio, int MesInicio);

// The choices of the positional entries of the VAT summaries, named as
// their arguments; every origin and kind off and every range open.
struct TSeleccionResumenIVA
{
    int ElEjercicio = 0;
    int DesdeDocumento = 0, HastaDocumento = 999999999;
    QString DesdeCuenta, HastaCuenta = QString(10, u'z');
    QDate DesdeFechaContable{1900, 1, 1}, HastaFechaContable{9999, 12, 31};
    QDate DesdeFechaDocumento{1900, 1, 1}, HastaFechaDocumento{9999, 12, 31};
    QDate DesdeFechaLiquidacionIVA{1900, 1, 1}, HastaFechaLiquidacionIVA{9999, 12, 31};
    QString DesdePeriodoImpositivo, HastaPeriodoImpositivo = QStringLiteral("9999/99");
    bool ListarDocumentosNacionales = false, ListarDocumentosIntracomunitarios = false,
         ListarDocumentosIntracomunitariosSP = false, ListarDocumentosExtraComunitarios = false,
         ListarDocumentosExtraComunitariosPL = false, ListarDocumentosExtraComunitariosSP = false,
         ListarDocumentosDUA = false, ListarDocumentosInversionSP = false, ListarDocumentosPlazaExenta = false,
         ListarDocumentosAutofactura = false, ListarDocumentosREGE = false;
    bool ListarDocumentosAutofacturaSP = false, ListarDocumentosAutofacturaIntracomunitario = false,
         ListarDocumentosAutofacturaIntracomunitarioSP = false, ListarDocumentosAutofacturaExtracomunitarioSP = false;
    bool ListarInversiones = false, ListarCompras = false, ListarGastos = false;
    bool ListarSinContabilizar = false, ListarContabilizadas = false, ListarAnticipos = false, ListarAnuladas = false,
         EsModelo = false, ExcluirNoComputables = false;
    QString Opciones;
};

class TMDContabilidad : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDContabilidad(TComponent *AOwner = nullptr);
    ~TMDContabilidad() override;

    // The accounting parameters (PARACONT, created empty when the company has
    // none); a company without them reads every value as empty.
    TQVNTable *Parametros = nullptr;
    QVariant ParametroValor(const QString &Campo);
    QString Parametro(const QString &Campo);
    int ParametroEntero(const QString &Campo);
    QString ParametrosRegimenIva();
    QString ParametrosCodigoCuentaHPAcreedIRPF();
    QString ParametrosCodigoCuentaHPDeudorIRPF();
    QString ParametrosGrupoPrestacionServicios();

    // Read once at creation: parameter changes count from the next company activation.
    // The first month of the fiscal year (an unreadable or 0 parameter reads as 1).
    int MesInicioEjercicio = 1;
    // Field types of the codes of the two destination tables ("ftString" unless the structure file says).
    QString TipoCampoDestino;
    QString TipoCampoDestino2;

    // Account hierarchy: a code shorter than DigitosCuentas is a group.
    bool EsGrupo(const QString &CodigoCuenta);
    // Creates, asking their titles, the missing groups of one, two and three
    // characters of an existing account.
    void AltaGruposPorDefecto(const QString &CodigoCuenta);

    // Fiscal years and periods.
    int GetMesReal(int MesRelativo) const;
    int GetMesRelativo(int MesReal) const;
    void GetDesdeHastaFechaReal(int Ejercicio, int DesdeMesRelativo, int HastaMesRelativo, QDate &DesdeFecha,
                                QDate &HastaFecha) const;
    // First day ("Desde") or last day (any other Condicion) of a relative month.
    QDate GetFechaReal(int Ejercicio, int MesRelativo, const QString &Condicion) const;
    // The bills of a document of a customer (TipoCuenta "Cliente") or supplier
    // (any other), named by its code or its account code: a first line "bank;
    // payment method", then one "due date;amount;situation" line per bill, in
    // the program's formats, each line ended by CR LF. CodigoFPagoDef, when
    // not 0, replaces the holder's payment method. The empty text (with the
    // reason warned) when the payment method does not exist or a read failed.
    QString CalcularVencimientos(const QString &TipoCuenta, const QString &CodigoCuenta, const QDate &Fecha,
                                 const Decimal &Importe, int CMoneda, int CodigoFPagoDef);
    // A journal line taken as reconciled because the invoice behind its
    // document (or every invoice of the grouping bill it settles) is fully
    // collected or paid by its bills. False when a read failed (warned).
    bool EsApunteConciliadoPorDocumento(int Ejercicio, int NumeroAsiento, int NumeroApunte);
    // The destination ("Destino" or "Destino2") of the journal line of the
    // invoice behind a bill reference of kind "Cobro" or "Pago"; empty when
    // there is none, for any other column, or when the read failed (warned).
    QString DestinoDeDocumento(const QString &TipoDocumento, const QString &NumeroDocumento,
                               const QString &TipoDestino);
    // Interest of deferred payment. TipoDocumento "Emitida" names an issued
    // invoice and its receivables, any other a received one and its payables.
    // The document has a bill due more than 365 days after its invoice date
    // (false when the read failed, warned).
    bool HayContabilizacionIntereses(int Ejercicio, int NumeroFactura, const QString &TipoDocumento);
    // The legal interest rate (percent, INTERES) in force at the date; 0 when none is.
    double GetInteresTabla(const QDate &FechaReferencia);
    // The effective annual rate that turns ImporteInicial into ImporteFinal
    // over the days from FechaReferencia to FechaVencimiento, both counted, to 4 decimals.
    static double GetTIR(double ImporteFinal, double ImporteInicial, const QDate &FechaReferencia,
                         const QDate &FechaVencimiento);
    // The interest of the document's long-term bills split by fiscal year:
    // the total, and ListaIntereses one "period end|interest|bill order" line
    // per part. 0 and an empty list (warned) when a read failed.
    Decimal CalculaInteresesFactura(int Ejercicio, int NumeroDocumento, const QString &TipoDocumento,
                                    QString &ListaIntereses);
    // The fiscal year of a date, as the company database's function answers it; 0 when it cannot.
    static int GetEjercicio(const QDate &Fecha);
    QDate GetFechaInicioEjercicio(int Ejercicio) const;
    QDate GetFechaInicioEjercicio(const QDate &Fecha) const;
    QDate GetFechaFinEjercicio(int Ejercicio) const;
    QDate GetFechaFinEjercicio(const QDate &Fecha) const;
    // Whether documents may still be assigned to the tax period "yyyy/mm" today.
    bool EsPeriodoImpositivoValido(const QString &Periodo);

    // Invoice totals, origins, titles and exchange rates. A register row's
    // total by its origin; 0 when there is none.
    Decimal CalculaTotalFacturaEmitida(const QString &Ejercicio, const QString &NumeroDocumento);
    Decimal CalculaTotalFacturaRecibida(const QString &Ejercicio, const QString &NumeroDocumento);
    // For a self-invoice row of the register Tipo ("EMITIDA" or "RECIBIDA"),
    // the origin of the received invoice booked on its journal line.
    QString GetOrigenAutofactura(int Ejercicio, int NumeroDocumento, const QString &Tipo);
    static QString GetTituloCuenta(const QString &CodigoCuenta);
    // With "Funcion=" + a concept function: the lowest account of the entry's lines of that function.
    static QString GetCuentaEnAsiento(int Ejercicio, int NumeroAsiento, const QString &Indicio);
    QString GetTituloCampoDestino(const QString &TipoDestino);
    // One part of a rectified-invoice reference "year/number" as a whole
    // number text (0 for what is no number); empty for an empty reference.
    static QString GetValorCampoFraRectificada(const QString &NombreCampo, const QString &NumeroFacturaRectificada,
                                               const QString &Ejercicio);
    // Rectified-invoice references ("year/number" of EMITIDA, the supplier's
    // number of RECIBIDA, the key of another register; each followed by
    // "(amount)" when the document's origin is intra-community). The list
    // with the invoices picked in the record search of the register added;
    // the list itself when nothing was picked or an amount was refused.
    static QString SeleccionarNumeroFacturaRectificada(const QString &NombreTabla, const QString &Filtro,
                                                       const QString &ValorActual, const QString &OrigenDocumento);
    // Every reference names an invoice of the register (of CodigoDestinatario
    // when given; Ejercicio the year of references without one) and, for an
    // intra-community document, the amounts add up to the total in absolute
    // value. False with the first failure warned, a failed read included.
    static bool ValidarNumeroFacturaRectificada(const QString &NombreTabla, const QString &ValorActual,
                                                const QString &OrigenDocumento, const Decimal &ImporteTotal,
                                                int Ejercicio, const QString &CodigoDestinatario);
    // The received invoices dated from DesdeFecha whose reference is the
    // document number of a received invoice get that invoice's supplier
    // number; MsgError "Error: " and the reason when it could not be done.
    void AsignarNumeroFacturaRectificada(const QString &DesdeFecha, QString &MsgError);
    // The latest opening entry's date on or before Fecha; else the first entry's; else the year's first day.
    QDate GetFechaUltimaApertura(int Ejercicio, const QDate &Fecha);
    bool HayRegistroImporteOrigen(int CodigoMoneda, const Decimal &Cambio);
    // The latest rate of a document "year/number" of a register on an
    // account; its own rate when no exchange line says; 1 when none is known.
    Decimal GetUltimoCambio(const QString &NombreTabla, const QString &NumeroDocumento, const QString &CodigoCuenta);
    // The tax agency's requests: accepted, nothing to export.
    void ExportarRequerimientoFacturasEmitidas(int Ejercicio);
    void ExportarRequerimientoFacturasRecibidas(int Ejercicio);

    // Posting masks, account kinds, entry types and checks. A mask's
    // accounts and concepts by the position of their function; false (with
    // its warnings) when an account is missing or a required one is not there.
    bool TestMascaraVentasOK(int NumeroMascara, QStringList &CuentasMascara, QList<int> &ConceptosMascara);
    bool TestMascaraComprasOK(int NumeroMascara, QStringList &CuentasMascara, QList<int> &ConceptosMascara);
    bool TestMascaraInventarioOK(int NumeroMascara, QStringList &CuentasMascara, QList<int> &ConceptosMascara);
    // Options: "Silenciosa", "NoCheckFechaCierre", "EsFactura", "Texto:" + a text up to ",".
    bool TestFechaContableOk(int ElEjercicio, const QDate &Fecha, const QString &Opciones);
    bool TestDesdeHastaMesOk(int DesdeMes, int HastaMes);
    static bool ValidarNumeroDUA(const QString &Numero);
    // Items separated by ",": a range "from-to" or a code prefix; codes compare character by character.
    static bool EsCuentaTipo(const QString &CodigoCuenta, const QString &AgrupacionesCuentasTipo);
    bool EsCuentaDeBalance(const QString &CodigoCuenta);
    // Whether the year has an entry of one of the types separated by ";"; false (warned) when it cannot be read.
    bool HayTipoAsiento(const QString &TipoAsiento, int Ejercicio);
    // "Contraasiento", or the entry's type with ",Compras" or ",Ventas" by the function of its first line.
    QString GetTipoAsiento(int Ejercicio, int NumeroAsiento);
    static QString RazonSocialCuenta(const QString &CodigoCuenta);

    // Account balances. Adds a line's amounts to the month and the year of
    // the account and of every group of it that exists, in one transaction
    // that joins the caller's; false when it failed (nothing then changed).
    bool ActualizaSaldoCuenta(const QString &CodigoCuenta, const QDate &Fecha, const Decimal &ImporteDebe,
                              const Decimal &ImporteHaber);
    // Debit and credit of a code over relative months of a year ("DesdeHastaMesReal": calendar months); a
    // balance-sheet account read from the first month carries the years before its last opening.
    void CalculaSaldosCuenta(const QString &CodigoCuenta, int Ejercicio, int DesdeMes, int HastaMes, bool CalcularDebe,
                             bool CalcularHaber, Decimal &SaldoD, Decimal &SaldoH, const QString &Opciones = {});
    void CalculaSaldosCuenta(const QString &CodigoCuenta, int Ejercicio, int DesdeMes, int HastaMes, Decimal &SaldoD,
                             Decimal &SaldoH, const QString &Opciones = {});
    // Debit and credit of the lines of a code and the codes that begin with it between two dates.
    void CalculaSaldosCuenta(const QString &CodigoCuenta, const QDate &DesdeFecha, const QDate &HastaFecha,
                             Decimal &SaldoD, Decimal &SaldoH);
    // The same within destination bounds ("first,second"; empty and 20 "z"
    // for every value) and line types (Varios "A;B" leaves those types out,
    // "[A;B]" counts only them); a balance-sheet account read from the first
    // day of its year counts from its last opening.
    void CalculaSaldosCuentaSinVariosPorDia(const QString &CodigoCuenta, const QString &DesdeDestino,
                                            const QString &HastaDestino, QDate DesdeFecha, const QDate &HastaFecha,
                                            Decimal &SaldoD, Decimal &SaldoH, QString Varios, bool AbrirBalance = true);
    void CalculaSaldosCuentaSinVarios(const QString &CodigoCuenta, int Ejercicio, int DesdeMesRelativo,
                                      int HastaMesRelativo, Decimal &SaldoD, Decimal &SaldoH, const QString &Varios);
    // The same summed over the companies chosen for consolidation (the
    // active one when none is); a company whose database is not there adds
    // nothing. Parameters and opening dates are the active company's.
    void ConsolidaSaldosCuentaSinVariosPorDia(const QString &CodigoCuenta, const QString &DesdeDestino,
                                              const QString &HastaDestino, const QDate &DesdeFecha,
                                              const QDate &HastaFecha, Decimal &SaldoD, Decimal &SaldoH,
                                              const QString &Varios);
    void ConsolidaSaldosCuentaSinVariosPorDia(const QString &CodigoCuenta, const QDate &DesdeFecha,
                                              const QDate &HastaFecha, Decimal &SaldoD, Decimal &SaldoH,
                                              const QString &Varios);
    // The accounts of a code range over the companies to consolidate, one per
    // line ("SoloGrupos", "SoloGruposNivelDesde", "SinTitulo": code alone),
    // each code once with the first company's title, sorted, CR LF after each.
    QString CreaListaCuentasConsolidada(const QString &DesdeCuenta, const QString &HastaCuenta,
                                        const QString &Opciones);

    // Entry and document numbering: the stored maximum plus one within the
    // configured ranges; 0 when the number would fall inside another range.
    // Journal 0, or one that is neither the analytic nor the receipts journal, numbers ordinary entries.
    int SiguienteAsientoDisponible(int Ejercicio, int NumeroDiario);
    int SiguienteAsientoDisponible(int Ejercicio);
    int SiguienteAsientoDisponibleAnalitica(int Ejercicio);
    // Opciones "Autofactura", "DUA" or anything else (an ordinary document).
    int SiguienteDocumentoCompras(int Ejercicio, int EmpresaContable, const QString &Opciones);
    // Opciones "Autofactura", "Abono", "Serie:" + a series code, or anything else.
    int SiguienteDocumentoVentas(int Ejercicio, int EmpresaContable, const QString &Opciones);

    // Journal entries. Each write joins the caller's transaction and a
    // failure undoes the caller's whole unit of work. The header of an entry:
    // the number stored (the one asked, or the next free one when it is
    // taken); 0 when nothing was stored.
    int AgregarAsiento(int Ejercicio, int NumeroAsiento, const QDate &FechaAsiento, int NumeroDiario,
                       const QString &Tipo);
    // One line, its amounts rounded to the base currency's decimals, posted to
    // the balances; NumeroApunte 0 takes the next line number; Destino is
    // "first" or "first,second". The line number; 0 when nothing was stored.
    int AgregarApunte(int Ejercicio, int NumeroAsiento, int NumeroApunte, const QDate &Fecha, int NumeroDiario,
                      const QString &Tipo, const QString &CodigoCuenta, int CodigoConcepto, const QString &Descripcion,
                      const QString &NumeroDocumento, const QString &CodigoContrapartida, const Decimal &ImporteDebe,
                      const Decimal &ImporteHaber, const QString &Destino, const QString &Observaciones,
                      const Decimal &ImporteOrigen);
    // Deletes the lines and the header, each line taken out of the balances; false when any of it failed.
    bool EliminarAsiento(int Ejercicio, int NumeroAsiento);
    // Deletes the analytic entry a line points to ("Asiento:" + number in its Destino).
    bool EliminarAsientoAnaliticaAsociado(int Ejercicio, int NumeroAsiento, int NumeroApunte);
    // Whether debits and credits agree within 0.005; otherwise DescuadreDebe is debits minus credits.
    bool CuadreAsientoOK(int Ejercicio, int NumeroAsiento, Decimal &DescuadreDebe);
    bool CuadreAsientoOK(int Ejercicio, int NumeroAsiento);
    static bool EsCeroContable(const Decimal &Valor);
    // The titles of the accounts of the entry's lines whose concept has the
    // function Tipo, sorted without repeats, joined by ", " and cut to
    // Caracteres; empty in a company without the accounting tables.
    QString GetDescripcionOperacion(const QString &Ejercicio, const QString &NumeroAsiento, const QString &Tipo,
                                    int Caracteres);

    // Analytic posting ("ContabilidadAnalitica" "SI": an analytic entry of
    // its own in the analytic journal, each row on its analytic account and
    // its reflected account; "CC": the line split by cost centre, all rows or
    // none). The distribution is the account's, proposed and, for a "Manual"
    // or "Documento" account of an interactive caller (any TipoReparto but
    // "Auto"), edited in the dialog. False when the line could not be read
    // or the distribution could not be stored (nothing of it then stays).
    bool ActualizarContabilidadAnalitica(int Ejercicio, int NumeroAsientoOrigen, int NumeroApunteOrigen,
                                         const QString &TipoRepartoAnalitica);
    bool ActualizarContabilidadAnaliticaCC(int Ejercicio, int NumeroAsientoOrigen, int NumeroApunteOrigen,
                                           const QString &TipoRepartoAnalitica);
    // AgregarApunte and the line's distribution in one unit of work; the line number, 0 when nothing was stored.
    int AgregarApunteYAnalitica(int Ejercicio, int NumeroAsiento, int NumeroApunte, const QDate &Fecha,
                                int NumeroDiario, const QString &Tipo, const QString &CodigoCuenta, int CodigoConcepto,
                                const QString &Descripcion, const QString &NumeroDocumento,
                                const QString &CodigoContrapartida, const Decimal &ImporteDebe,
                                const Decimal &ImporteHaber, const QString &Destino, const QString &Observaciones,
                                const QString &TipoRepartoAnalitica, const Decimal &ImporteOrigen);
    // The dialog "Reparto de Contabilidad Analítica", installed with the
    // module (RegistrarModulosContabilidad): the rows the user left for the
    // proposal of the origin (none after "&Salir"); without it the proposal stands.
    static std::function<std::optional<QList<TFilaRepartoAnalitica>>(const TOrigenRepartoAnalitica &Origen,
                                                                     const QString &Etiqueta, bool CentrosCoste)> &
    DialogoRepartoAnalitica();

    // Shows the lines of an analytic entry in the detail viewer (installed with the module).
    void VerAsientodeAnalitica(int Ejercicio, int NumeroAsiento);
    static std::function<void(const QString &Titulo, const QString &Sentencia, const QString &Columnas)> &
    VisorDetalle();

    // Accounting reports (LINFORC): the group items of the reports of a
    // range that are no account although detail accounts begin with them,
    // and the group accounts of the chart no report of the range uses; an
    // item equal to the code of a line of its report names that line. One
    // code per line, CR LF after each.
    QString GetListaGruposInformesNoDefinidosEnPC(int DesdeInforme, int HastaInforme);
    QString GetListaGruposPCNoUtilizadosEnInformes(int DesdeInforme, int HastaInforme);
    // Prints the annual report document (rich text) with its note tags
    // removed and every Name of the Name=Value lines replaced by its Value,
    // shown literally; false (warned) when it cannot be read or written.
    bool ImprimirDocumentoMemoria(const QString &FullPathDocumento, const QString &Parametros);

    // Customs documents: each DUA listed on a received invoice booked after
    // the last closing becomes a register row of origin "DUA" with its own
    // VAT line in the invoice's entry (the first on the invoice's VAT line,
    // its balance moved by the change only). An invoice is converted whole,
    // its list then emptied, or not at all. One line per event in MsgInfo
    // and per failure in MsgError.
    void ConvertirDocumentosDUA(QString &MsgInfo, QString &MsgError);

    // Balance regeneration and counter-entries. Rebuilds the balances of a
    // year from its lines: Cuentas "Todo", one code or codes separated by ","
    // (the detail accounts listed and the groups above them).
    bool RegenerarSaldosCuentas(int Ejercicio, const QString &Cuentas);
    // A balance and a budget row of the year for every account that has none.
    bool CrearSaldosInexistentes(int Ejercicio);
    // Cancels an entry with its lines negated on the next free number of
    // Fecha's year (its lines keep their numbers) and removes the analytic
    // entries that hung on it: "year/number", or "Error: No ha sido posible
    // grabar el asiento. Mensaje: " and the reason, nothing written.
    QString ContabilizarContraasiento(int Ejercicio, int NumeroAsiento, const QDate &Fecha);

    // Invoice source, non-computable invoices and account codes.
    // "Facturación" when the invoicing module has an invoice dated in the range (dates as typed), else "Contabilidad".
    QString GetProcedenciaFactura(const QString &DesdeFecha, const QString &HastaFecha);
    // The non-computable invoices dated in the range, each value quoted and
    // joined by "," for a NOT IN clause; "''" when there is none.
    QString GetClausulaINFacturasNoComputables(const QDate &DesdeFecha, const QDate &HastaFecha);
    QString GetClausulaINEmitidasNoComputables(const QDate &DesdeFecha, const QDate &HastaFecha);
    QString GetClausulaINRecibidasNoComputables(const QDate &DesdeFecha, const QDate &HastaFecha);
    // The code completed with zeros to DigitosCuentas characters, at its first "*" when it has one.
    QString NormalizarCuentaContable(const QString &CodigoCuenta);
    static bool EsDocumentoAuxCobroPago(const QString &NumeroDocumento);

    // Tax periods, fixed assets and Intrastat items. The period "yyyy/mm" a
    // document of that reference date goes to today ("FuncionSerie=Facturas
    // Clave R.Especial 15" among the Name=Value Opciones: its own month).
    QString CalcularPeriodoImpositivo(const QDate &FechaReferencia, const QString &Opciones);
    // The registers' invoices without a period take the month of their journal line; false with MsgError "Error: ...".
    bool AsignarPeriodoImpositivo(QString &MsgError);
    Decimal ValorAdquisicionBien(const QString &CodigoBien, const QDate &Fecha);
    Decimal AmortizacionAcumuladaBien(const QString &CodigoBien, const QDate &Fecha);
    // The longest group asset whose code begins the asset's code; empty when none.
    static QString GetCodigoBienGrupo(const QString &CodigoBien);
    // Deletes a document's Intrastat items (in the register of the accounting company given, 0 the active one).
    static bool EliminarPartidasIntrastat(const QString &TipoTransaccion, const QString &DocumentoOrigen,
                                          int EmpresaContable);

    // Account budgets. The budget of a code over relative months; with a
    // cost-centre range (other than empty to 20 "z"), of the code and the
    // codes that begin with it over those centres.
    Decimal PresupuestoCuenta(const QString &CodigoCuenta, const QString &DesdeDestino, const QString &HastaDestino,
                              int Ejercicio, int DesdeMesRelativo, int HastaMesRelativo);
    Decimal PresupuestoCuenta(const QString &CodigoCuenta, int Ejercicio, int DesdeMesRelativo, int HastaMesRelativo);
    Decimal ConsolidaPresupuestoCuenta(const QString &CodigoCuenta, const QString &DesdeDestino,
                                       const QString &HastaDestino, int Ejercicio, int DesdeMesRelativo,
                                       int HastaMesRelativo);
    Decimal ConsolidaPresupuestoCuenta(const QString &CodigoCuenta, int Ejercicio, int DesdeMesRelativo,
                                       int HastaMesRelativo);
    // A group's budget row made the sum of its detail accounts' budgets (Modo "CCoste": over every cost centre).
    bool RegenerarPresupuestosGrupo(const QString &CodigoGrupo, int Ejercicio, const QString &Modo);

    // VAT summaries for the tax listings and returns: Temporal (the caller's
    // table, indexed on its key) emptied and filled with one row per origin
    // label and rates. The text entries read name=value lines; the positional
    // ones write their choices into such a text and run it on MDContabilidad.
    // A statement that fails is warned and its section adds no row.
    // Received invoices: Regimen (when asked), Origen with the kind of base,
    // PorcentajeIVA, PorcentajeRgo, BaseImponible, ImporteIVA, ImporteRgo,
    // Cuota (deductible) and NoDeducible; "RECC" rows for the payments of
    // cash-accounting invoices ("Procedencia=IVACaja" among the options).
    void CalculaResumenIVACompras(TQVNTable &Temporal, const QString &Parametros);
    void CalculaResumenIVACompras(TQVNTable &Temporal, const TSeleccionResumenIVA &Seleccion);
    // Issued invoices: Origen, the rates, BaseImponible, ImporteIVA,
    // ImporteRgo, Cuota, and the Modificacion... amounts of national
    // rectifying invoices.
    void CalculaResumenIVAVentas(TQVNTable &Temporal, const QString &Parametros);
    void CalculaResumenIVAVentas(TQVNTable &Temporal, const TSeleccionResumenIVA &Seleccion);
    // Issued invoices by regime: "Devengado" by invoice, and (unless
    // RelacionFacturas) "RECC" by the collections of cash-accounting invoices
    // whose VAT falls due in the range, each at its share of the invoice.
    void CalculaResumenIVAVentas2(TQVNTable &Temporal, bool RelacionFacturas, const TSeleccionResumenIVA &Seleccion);

private:
    void LeerParametrosCreacion();
    // The rows to post for a line (none when it has nothing to distribute);
    // Linea gets the line read. Nothing when it could not be read (warned).
    std::optional<QList<TFilaRepartoAnalitica>> RepartoDeLinea(int Ejercicio, int NumeroAsiento, int NumeroApunte,
                                                               const QString &TipoRepartoAnalitica, bool CentrosCoste,
                                                               QVariantMap &Linea);
    // Runs Calcular once per company to consolidate, its tables read from that company's database.
    void ParaCadaEmpresaConsolidada(const std::function<void()> &Calcular);
    QString prefijoConsolidacion_;
    // Deletes an entry's lines with their balances and its header (Analitica names an analytic one in the warnings).
    bool BorrarAsiento(int Ejercicio, int NumeroAsiento, const QString &Analitica);
    // HayTipoAsiento with its failure told apart.
    std::optional<bool> TipoAsientoPresente(const QString &TipoAsiento, int Ejercicio);
};

extern TMDContabilidad *MDContabilidad;

// An item of a report line's groups without its first "-" and any "[" or "]".
QString LimpiarItemAgrupacion(const QString &Item);
// The annual report's rich text with its note tags removed and each Name of
// the Name=Value lines (in order) replaced by its Value, escaped as rich text.
QString RellenarDocumentoMemoria(const QString &TextoRTFDocumento, const QString &Parametros);

struct TGanchosContabilidad
{
    // TMDContabilidad.GetEjercicio: the fiscal year of a date (stand-in: its calendar year).
    std::function<int(const QDate &Fecha)> GetEjercicio;
    // TMDContabilidad.EliminarPartidasIntrastat: deletes the entries of a
    // transaction type and origin document; false when it failed (stand-in:
    // nothing to delete, true).
    std::function<bool(const QString &TipoTransaccion, const QString &DocumentoOrigen, int EmpresaContable)>
        EliminarPartidasIntrastat;
    // The bills module's answers (MDEfectos; without it "" and false): a
    // receivable's situation is past "Pendiente Aceptar", "Remesable" and "No
    // Remesable"; "SI" when negative bills are managed (the due dates of a
    // negative invoice are payables in PAGO from order 101); the reference
    // names a grouping of receipts ("Cobro") or payables.
    std::function<bool(const QString &Situacion)> EsEfectoCobroContabilizado;
    std::function<QString()> GestionEfectosNegativos;
    std::function<bool(const QString &Referencia, const QString &Tipo)> EsEfectoAgrupacion;
    // TMDContabilidad.ContabilizarContraasiento: the entry of a year reversed on
    // a date; a text beginning "Error:" when it could not be (stand-in: always,
    // until accounting is installed).
    std::function<QString(int Ejercicio, int NumeroAsiento, const QDate &Fecha)> ContabilizarContraasiento;
};

TGanchosContabilidad &GanchosContabilidad();

} // namespace qvn
