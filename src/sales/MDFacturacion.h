// The sales-document data module (global instance MDFacturacion): the
// invoicing parameters (PARAFACT, held open), the tables of delivery notes,
// invoices, customers, payment forms, receivables and payables (opened on
// first use), and the rules the note form, the invoicing run, the invoice
// history and the order and customer forms share: numbering, state and
// totals of delivery notes, delivery notes written from texts with their
// stock movements, and the due dates and receivables of invoices. Amounts
// are exact (Decimal); the statements run on the company database.
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <array>
#include <functional>
#include <optional>

namespace qvn {

// A document number taken meanwhile by another workstation is retried with
// the series' next one at most this many times.
inline constexpr int MaxReintentosNumero = 100;

class TDataSet;
class TQVNQuery;
class TQVNTable;
struct TEfectoFactura;

// The 24 delivery-note totals, in the order of the reply keys NombresTotalesAlbaran.
using TTotalesAlbaran = std::array<Decimal, 24>;
enum TTotalAlbaran
{
    taImporteDtoComercial,
    taImporteDtoEspecial,
    taImporteDtoPPago,
    taImporteRgoFinanciacion,
    taSubtotal,
    taBaseImponible,
    taImpuestos,
    taTotalAlbaran,
    taTotalPesoNeto,
    taBaseImponible1,
    taBaseImponible2,
    taBaseImponible3,
    taPorcentajeIVA1,
    taPorcentajeIVA2,
    taPorcentajeIVA3,
    taImporteIVA1,
    taImporteIVA2,
    taImporteIVA3,
    taPorcentajeRGO1,
    taPorcentajeRGO2,
    taPorcentajeRGO3,
    taImporteRGO1,
    taImporteRGO2,
    taImporteRGO3,
};
const std::array<QString, 24> &NombresTotalesAlbaran();
// The totals of a reply of key=value lines ("." decimals; keys without regard
// to case); a missing key or an unreadable value reads as 0.
TTotalesAlbaran LeerTotalesAlbaran(const QString &Respuesta);

class TMDFacturacion : public TDataModule
{
    QVN_PUBLISHED
public:
    // Runs ModuloDatosCreate; sets the global instance MDFacturacion.
    explicit TMDFacturacion(TComponent *AOwner = nullptr);
    ~TMDFacturacion() override;

    void ModuloDatosCreate(TComponent *Sender);
    // Seed an empty MONEDA ("Peseta") and an empty AGRPCION ("Albaran-Factura", "Mensual").
    void MonedaAfterOpen(TDataSet *DataSet);
    void AgrpcionAfterOpen(TDataSet *DataSet);
    // Whether the companion module implements the hook of that name.
    bool MetodoExtImplementado(const QString &NombreMetodo) const;

    // The parameter row and its memo fields as the tax and carrier modules read them.
    QString ParametrosSeries();
    QString ParametrosCfgOrganismoTributario();
    QString ParametrosCfgTransporte();
    QString Parametro(const QString &Campo);

    // Delivery-note numbering, state and totals (MDFacturacionAlbaranes.cpp).
    // A number for a new note of the series (any series when PARAFACT.Series
    // is not "SI"); -1 when the series does not exist or is full.
    int NuevoNumeroAlbaran(int CodigoSerie);
    bool EsAlbaranFacturado(int NumeroAlbaran, int LineaAlbaran);
    // "Pendiente", "ParcialmenteFacturado" or "Facturado"; only definitive invoices count.
    QString SituacionAlbaran(int NumeroAlbaran);
    // The note's totals from fnZembro_CalculaTotalesAlbaran; note 0 leaves them as they are.
    void CalculaTotalesAlbaran(int NumeroAlbaran, const QString &Tipo, bool EnMonedaBase,
                               TTotalesAlbaran &TotalesAlbaran);
    QString CalculaModalidadIVASerie(int NumeroDocumento);
    int SerieAlbaran(int NumeroAlbaran);
    // The DeCA transport document holding the document (LDECA); -1 when none or without DeCA documents.
    int GetDeCA(const QString &TipoDocumentoAux, int NumeroDocumentoAux);
    // E-mails the note as a PDF of its listing ("fFACTLALB", by name). Options:
    // "CodigoImpreso=", "TipoDocumento=". True once sent; false when the user
    // may not run the listing, nothing was written or the send failed (reason shown).
    bool EnviarAlbaranPorEMail(int NumeroAlbaran, const QString &Opciones);
    // E-mails the invoice as a PDF of its listing ("fFACTLFAC", by name), with
    // "DUPLICADO" once already e-mailed, signed when the company signs
    // invoices, kept in BLOBTAB ("PDFEMail") when GuardarFraPDFEmailBD is
    // "SI", by the customer's channel (CanalEnvioFactura). Options as for the
    // note, and "Masivo". True only once sent: false when the user may not run
    // the listing, nothing was written, the signature or the storing failed,
    // the platform did not take it or the mail was not sent (reason shown).
    // With ArchivoFacturae (the invoice's electronic invoice) it goes by
    // ordinary mail with that file attached after the PDF.
    bool EnviarFacturaPorEMail(int NumeroFactura, const QString &Opciones, const QString &ArchivoFacturae = {});
    // One value of a master record's instructions memo (Name=Value lines).
    // A web user without its own address or name ("DirecCorreoElectronico",
    // "Nombre") takes its owner's: an agent's for a code "AG…", a customer's
    // for "CL…". Empty when missing.
    QString GetValorInstruccionAgente(int CodigoAgente, const QString &NombreCampo);
    QString GetValorInstruccionCliente(int CodigoCliente, const QString &NombreCampo);
    QString GetValorInstruccionResponsableCuenta(int CodigoResponsableCuenta, const QString &NombreCampo);
    QString GetValorInstruccionTransportista(int CodigoTransportista, const QString &NombreCampo);
    QString GetValorInstruccionUsuarioWeb(const QString &CodigoUsuarioWeb, const QString &NombreCampo);
    // The customer's TipoEmisionFactura: "E-Mail GNE" goes to the exchange
    // platform, "E-Mail Factura-e" in a mass sending by mail with the
    // electronic invoice, anything else by ordinary mail.
    enum class TCanalFactura
    {
        Correo,
        Plataforma,
        Facturae
    };
    static TCanalFactura CanalEnvioFactura(const QString &TipoEmisionFactura, bool Masivo);
    // An invoice's PDF is signed with a certificate set and ModoAplicHuellaDigital empty or listing "Factura".
    static bool FirmaFacturaPDF(const QString &HuellaDigital, const QString &ModoAplicHuellaDigital);
    // The platform's culture of a customer's language: "ES", "EN", "FR", else "none".
    static QString CulturaIdioma(const QString &Idioma);
    // The platform's test of a tax identifier: more than 8 characters and none
    // of ".", "-", "/" or a blank (no check character).
    static bool EsCIFValido(const QString &CIF);
    // What the invoicing check finds wrong with a customer's tax identifier,
    // in the order it says it (none: it passes). The same rule warns in the
    // customer master as the identifier is typed.
    enum class TFalloCIF
    {
        Longitud,  // an EU number of a length its country does not use
        Documento, // no Spanish document at all
        Tipo,      // a document, but no CIF, NIF or DNI (the check may be unlocked for it)
    };
    static QList<TFalloCIF> FallosCIF(const QString &CIF, const QString &Origen, const QString &ClaveIdPaisResidencia);

    // The exchange platform's data (MDFacturacionPlataforma.cpp). The bulk
    // register of the customers of the range (numbers; anything else gives
    // "") with a valid tax identifier, their invoice mail address when they
    // take invoices by "E-Mail GNE" and their EDI mailbox; "" when none of
    // the range has a valid identifier.
    QString GetDatosClienteGNE(const QString &DesdeCliente, const QString &HastaCliente);
    // Written as BulkParties.xml in the platform folder and uploaded.
    void EnviarDatosClienteGNE(const QString &Datos);
    struct TConfiguracionGNE
    {
        QString CorreoRemitenteDefecto, TituloMensajeDefecto, CuerpoMensajeDefecto;
        struct TCorreoIdioma
        {
            QString Idioma; // "ES", "EN", "FR"
            QString Remitente, Titulo, Cuerpo;
        };
        QList<TCorreoIdioma> Idiomas; // a language is written only with its three texts
        QString ClavePublica, CodigoEAN, InformacionWebRelaciones;
    };
    // The preferences document: the default mail texts, each language's
    // when complete, the public key, and the traffic-light text and EAN when set.
    QString GetDatosConfiguracionGNE(const TConfiguracionGNE &Datos);
    // Written as Preferences.xml (and a dated copy) in the platform folder and uploaded.
    void EnviarDatosConfiguracionGNE(const QString &Datos);
    // The next invoice number of the series (FACTURA2 when TipoFactura holds
    // "Provisional"); -1 when the series is full, 0 when the tables cannot be read.
    int SiguienteFacturaDisponible(int CodigoSerie, const QString &TipoFactura = {});
    void MarcarUltimoAlbaranEnvioAceptado(const QString &CodigoArticulo, int CodigoCliente, int NumeroAlbaran);
    int UltimoAlbaranEnvioAceptado(const QString &CodigoArticulo, int CodigoCliente);
    int CentralCompra(int CodigoCliente);
    Decimal ImporteMovimientosAnticipoTPV(int NumeroAlbaran);

    // Delivery notes from texts (MDFacturacionGeneracion.cpp). DatosCabecera:
    // Name=Value lines of ALBARAN columns ("NumeroAlbaran" proposes the
    // number; a taken one gives the next free); empty adds the lines to the
    // note named by the first line. DatosLineas: one line per note line, its
    // pairs by "|" ("Linea" numbers it). Each line's stock movement is
    // recorded once the line is written; the note, its lines and movements
    // are one unit of work joining the caller's. The note's number, or 0 with
    // nothing written (told unless Opciones holds "Silenciosa").
    int GenerarAlbaran(const QString &DatosCabecera, const QString &DatosLineas, const QString &Opciones);

    // Stock movements of note lines (MDFacturacionMovimientos.cpp). Datos:
    // Name=Value lines of the line and its note. A sale ("SV") or return
    // ("EDV") from the issuing warehouse, or with an entry warehouse the pair
    // "ST" + "ET", both or neither; the numbers go to the line. The last
    // movement's number, or "Error: Movimiento no registrado. Motivo: ...".
    // "SinRegeneracion" is passed to the ledger; "ExcluirMovimientosMontaje"
    // leaves out the kit's assembly movements.
    QString InsertarMovimientoAlbaran(const QString &Datos, const QString &Opciones);
    // The same movements from the values of the line and its note, as the text's pairs would give them.
    struct TMovimientoLinea
    {
        QString CodigoArticulo, CodigoAlmacenSalida, CodigoAlmacenEntrada, NumeroLote, Version, Ubicacion;
        QDateTime Fecha, Hora;
        int CodigoCliente = 0, NumeroAlbaran = 0, Linea = 0;
        Decimal Cantidad, Cantidad2, Importe;
    };
    QString InsertarMovimientoAlbaran(const TMovimientoLinea &Linea, const QString &Opciones);
    // Reprices the assembly entries ("EOF") of the note and regenerates from each; always "".
    QString RegenerarMovimientosMontaje(int NumeroAlbaran);
    // The warehouse members the notes ask through a seam tests and other
    // modules may replace: alternative units and conversions answer as the
    // warehouse module does; until locations are installed, none is proposed.
    struct TGanchosFacturacion
    {
        std::function<bool(const QString &CodigoArticulo, const QString &Modo)> TieneUnidadAlternativa;
        std::function<QString(const QString &CodigoAlmacen)> UbicacionSalidaAlmacen;
        std::function<QString(const QString &CodigoAlmacen)> UbicacionEntradaAlmacen;
        // A quantity converted by the article's units ("VentaAMedida", "MedidaAVenta").
        std::function<Decimal(const QString &CodigoArticulo, const Decimal &Cantidad, const QString &Modo)>
            ConvertirCantidad;
        // Whether the article's rates are given in its alternative sale unit.
        std::function<bool(const QString &CodigoArticulo)> TieneTarifasEnUnidadAlternativa;
    };
    static TGanchosFacturacion &Ganchos();
    // A number of a Name=Value text: "." decimals, or the workstation's "," with "." thousands; 0 when none.
    static Decimal NumeroDeTexto(const QString &Texto);
    // A date or date-time of a Name=Value text: ISO, or the workstation's format.
    static QDateTime FechaDeTexto(const QString &Texto);

    // Freight type and amount, net weight and packages of the note's header
    // from its totals, its orders and the customer's freight rules: "" when
    // written, "Portes incompatibles" (or "" under "Silenciosa") when its orders
    // mix "En Factura" with another type, else the statement's error.
    // "PortesSegunPedido" keeps the orders' type. Totales, where given, takes
    // the totals the freight was decided from when the header as written
    // still gives them (its freight type and amount as they were), else none.
    QString AsignarEmbalajeYTransporte(int NumeroAlbaran, const QString &Opciones,
                                       std::optional<TTotalesAlbaran> *Totales = nullptr);

    // The packing list of a note (MDFacturacionPacking.cpp). GenerarPackingList
    // adds the LPACKING rows of the note's lines (asking whether to group the
    // lines of one article and lot), each line cut into packages of the
    // article's size (the customer's own packaging first) and the packages
    // into containers, then computes the weights; CalcularPesosPackingList
    // writes the weights and label counts of packages and containers and the
    // note's weights, volume, packages and packaging. Each is one unit of
    // work joining the caller's: "" when done, else "Error: " and the reason,
    // with nothing written. PostprocesarPacking is a hook: "".
    QString GenerarPackingList(int NumeroAlbaran);
    QString CalcularPesosPackingList(int NumeroAlbaran);
    QString PostprocesarPacking(int NumeroAlbaran, const QString &Opciones);

    // Definitive invoices (MDFacturacionFacturas.cpp). Makes the provisional
    // invoice definitive under the lock "Facturación": the next free number
    // of its series (a number taken meanwhile retried, at most 100 times), its
    // note lines moved over and its receivables, all in one unit of work. The
    // number, or 0 with nothing written and Msg "Error: " and the reason.
    // The tax service's reply to the invoice sent, when it gave one, is left
    // in Msg after "$MSGSERVICIO$" for the caller to show.
    int ActualizarFactura(int NumeroFacturaProvisional, QString &Msg);
    // Deletes a definitive invoice, unlinking its lines and deleting its
    // receivables, Intrastat entries and attachments: all or, on any error,
    // nothing. The errors, each followed by CR LF; "" when deleted.
    QString EliminarFactura(int NumeroFactura, const QString &Opciones = {});
    // Invoices reported to TicketBAI or to the invoice-record service
    // (MDFacturacionEncadenamiento.cpp), from Name=Value lines of FACTURA
    // columns. A chained series numbers the invoice (a number taken meanwhile
    // retried, at most 100 times) and dates it at the server's time (not one
    // on others' behalf, nor under TicketBAI one of "Facturas Art.17 TBAI");
    // any other takes "NumeroFactura" of Datos. With the company's channel
    // the invoice is linked to the one issued just before it in its chain
    // (NumeroFacturaAnterior; NULL for the first; TicketBAI chains signed ones
    // only unless ModoDemo holds "TicketBAIDemo"). One unit of work joining
    // the caller's: the number, or "Error: " and the reason with nothing
    // written. GenerarFacturaSDH has the service check the invoice before
    // committing: its reply when refused.
    QString GenerarFacturaTicketBAI(int CodigoSerie, const QString &Datos);
    QString GenerarFacturaSDH(int CodigoSerie, const QString &Datos, const QString &Modalidad);
    enum class TCanalTributario
    {
        TicketBAI,
        SDH
    };
    // The same from the row's values, inside the caller's unit of work (which it fails on an error).
    QString InsertarFacturaTributaria(TCanalTributario Canal, int CodigoSerie, QVariantMap Columnas);
    // The series a note is invoiced in: the first of "Facturas de Terceros"
    // for a note invoiced on others' behalf, of "Facturas Rectificativas" for
    // one that rectifies (the first series when none has it); otherwise the
    // note's own series when ForzarNFacturaANAlbaran is "SI", else
    // SerieFacturacionAuto when set, else the note's own. -1 without the note.
    int SerieFacturacionAutomatica(int NumeroAlbaran);
    // A rectifying invoice of a definitive one (MDFacturacionRectificativas.cpp),
    // as a provisional invoice of the series "Serie" of Datos dated "Fecha" at
    // "Hora": each of its notes copied under the next number of the note's
    // series, its lines with the same numbers and the invoice header, all
    // marked as rectifying it. Opciones' "Modalidad" holding "Negativa" makes
    // a credit note (amounts negated, each line's goods returned by an "EDV"
    // movement); otherwise the copy substitutes the invoice, its lines without
    // articles or movements. One unit of work joining the caller's: the new
    // number, or "Error: " and the reason followed by CR LF, nothing written.
    QString GenerarFacturaProvisionalRectificativa(int NumeroFactura, const QString &Datos, const QString &Opciones);
    // The keys of note lines ("note/line" by line) quoted for an IN clause; '' for none.
    static QString GetClausulaINLineasAlbaran(const QString &LineasAlbaran);

    // Intrastat dispatch entries of an invoice (MDFacturacionIntrastat.cpp),
    // one per line with an amount and a goods code, a line recorded once; in
    // one unit of work joining the caller's. "" or "Error: " and the reason.
    QString ActualizaDatosIntrastat(int NumeroFactura);
    // The tax origins whose invoices have Intrastat entries.
    static bool EsOrigenIntrastat(const QString &Origen);
    // The recycling contribution of a national invoice, by ModalidadSCRAP:
    // "Articulo", each line's quantity by its article's ecological factor and
    // price (the rate numbered as the invoice's year); "Envase", the same for
    // lines of packaging articles; "ListaEmpaque", each package of the lines'
    // packing lists by its packaging's factor and price. 0 for another mode,
    // another origin or when nothing matches.
    Decimal CalculaImporteAportacionSCRAP(int NumeroFactura, const QString &ModalidadSCRAP);

    // Customer credit risk (MDFacturacionRiesgo.cpp), when PARAFACT's
    // ControlRiesgosCliente is "SI" or "P1" ("P1": pending orders do not
    // count). The risk in course, in the base currency with taxes: the part
    // still to ship of the pending order lines, the note lines not invoiced
    // (transfers between warehouses aside) and the receivables of the
    // customer's account not collected, from RiesgosDesdeFecha on; each order
    // and note's total shared among its lines. ListaDocumentos: one line per
    // document part, "Tipo;Numero;Importe;Fecha;Vencimiento;Situacion".
    bool ControlDeRiesgosActivado();
    Decimal RiesgoEnCurso(int CodigoCliente);
    Decimal RiesgoEnCurso(int CodigoCliente, QString &ListaDocumentos);
    Decimal RiesgoEnCursoSQL(int CodigoCliente, QString &ListaDocumentos);
    // The risk exceeds the customer's limit (its own, else the default; a negative one is none).
    bool EstaEnRiesgo(int CodigoCliente);
    bool TieneEfectosImpagados(int CodigoCliente);
    // The documents of the risk in the list viewer, read-only.
    void VerDetalleRiesgoEnCurso(int CodigoCliente);

    // Sales commissions (MDFacturacionComisiones.cpp). The summary of a note's
    // or an invoice's lines with a commission, grouped by value and type (30
    // groups at most): the total commission, "|", then per group "Tipo;
    // Comision;ImporteBase;ImporteComision;ImporteRetencion;ImporteIVA;
    // ImporteLiquido;Cantidad|" (a free group empty with zeros); "" when the
    // document or its agent is missing. AplicarDtos takes the document's
    // commercial and special discounts off the base; EnMonedaOriginal keeps
    // the document's currency. An invoice's base may be limited to the share
    // of its total collected and not settled (ControlEfectosCobrados);
    // Opciones "IncluirLineasSinComision", "IncluirEfectosNoContabilizados".
    QString TotalesComisionAlbaran(int NumeroAlbaran, bool AplicarDtos, bool EnMonedaOriginal);
    QString TotalesComisionFactura(int NumeroFactura, bool AplicarDtos, bool ControlEfectosCobrados,
                                   bool EnMonedaOriginal, const QString &Opciones = {});
    // The commission mask has an account for "Comisionistas Varios" (element 0)
    // and one for "Comisiones" (element 1); each failing is told. True,
    // with the arrays untouched, when the mask's tables cannot be read.
    bool TestMascaraComisionesOK(int NumeroMascara, std::array<QString, 2> &CuentasMascara,
                                 std::array<int, 2> &ConceptosMascara);

    // The pre-invoicing checks (MDFacturacionValidacion.cpp): HTML reports
    // whose lines begin "$Error$" (the process stops) or "$Warning$" (the user
    // may go on); empty when there is nothing to report. Nothing is written.
    // General: the company's data for the tax channels. Provisional: the notes
    // of the invoicing table named by "TablaTemporal=" (empty without it).
    // Real: the provisional invoices of "FacturasProvisionales=" (numbers by
    // ","), in the tables "TablaTemporal=" and "TablaLTemporal=" when given,
    // else FACTURA2; a company error reports that alone. Customer data is
    // escaped; "DesactivarValidacionCertificados" leaves the certificates out.
    QString ValidacionPreviaFacturacionGeneral(const QString &Opciones);
    QString ValidacionPreviaFacturacionProvisional(const QString &Opciones);
    QString ValidacionPreviaFacturacionReal(const QString &Opciones);

    // Due dates of definitive invoices (MDFacturacionVencimientos.cpp) and
    // their rows (MDFacturacionCobros.cpp). The receivables (COBRO), or the
    // payables (PAGO) of a negative invoice, go to the invoice's accounting
    // company in one unit of work joining the caller's: "" when all were
    // written, else "Error: " and the reason (shown when it is a missing row),
    // with nothing written and the caller's unit of work failed.
    QString CalcularVencimientosFactura(int NumeroFactura);
    // Deletes the invoice's rows of "COBRO" or "PAGO" (orders from 100 only)
    // in its year; false when nothing could be deleted.
    bool EliminarVencimientosFactura(int NumeroFactura, const QString &NombreTabla, int EmpresaContable);
    // The date of the latest note whose lines carry the invoice; 1 January 1753 when none.
    QDate FechaUltimaOperacion(int NumeroFactura, const QString &Opciones = {});
    // The rows one due-date computation works on.
    struct TDatosVencimientos
    {
        QVariantMap Factura;
        QVariantMap FPago;
        QVariantMap Cliente;
        QString Prefijo; // the accounting company's database ("Db.dbo."), empty for the active one
        int NumeroEfectos = 0;
    };
    // "Db.dbo." of an accounting company other than the active one.
    static QString PrefijoEmpresaContable(int EmpresaContable);

    // The components; Parametros is open for the module's life, the others
    // open on first use (AbrirEIniciarTablaOK).
    TQVNTable *Parametros = nullptr;
    TQVNTable *Albaran = nullptr;
    TQVNTable *LAlbaran = nullptr;
    TQVNTable *Serie = nullptr;
    TQVNTable *Cliente = nullptr;
    TQVNTable *Articulo = nullptr;
    TQVNTable *Agente = nullptr;
    TQVNTable *Moneda = nullptr;
    TQVNTable *Cobro = nullptr;
    TQVNTable *FPago = nullptr;
    TQVNTable *Factura = nullptr;
    TQVNTable *Tarifa = nullptr;
    TQVNTable *Agrpcion = nullptr;
    TQVNTable *Vencimiento = nullptr;
    TQVNTable *Proveedor = nullptr;
    TQVNTable *Pago = nullptr;
    TQVNTable *Pedido = nullptr;
    TQVNTable *LPedido = nullptr;
    TQVNQuery *Query1 = nullptr;
    TQVNTable *LMascara = nullptr;
    TQVNTable *Efectivo = nullptr;
    TQVNTable *LCentral = nullptr;
    TQVNTable *FacturaProvisional = nullptr;
    TQVNTable *Intrastat = nullptr;
    TQVNTable *Mercancia = nullptr;

private:
    // One note's or one provisional invoice's message lines, each ending CR LF.
    QString ValidarAlbaranFacturacion(int NumeroAlbaran, const QString &Opciones);
    QString ValidarFacturaProvisional(int NumeroFactura, const QString &Opciones);
    QString GrabarCobro(const TDatosVencimientos &Datos, const TEfectoFactura &Efecto);
    QString GrabarPago(const TDatosVencimientos &Datos, const TEfectoFactura &Efecto);
    TQVNTable *CrearTabla(const QString &Nombre, const QString &NombreTabla);
    // The database whose note tables GenerarAlbaran has made sure of: looking
    // them up in the catalogue costs more than writing a whole note.
    QString baseTablasAlbaran_;
};

extern TMDFacturacion *MDFacturacion;

} // namespace qvn
