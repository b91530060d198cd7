/*
 * Asks the virtual POS service for the payment operations of a date range and shows the newest one
 * of each order in a grid over a temporary table. AplicarRango does the work: it reads the
 * configuration, signs and sends the request, reduces the answer to one row per order and drops
 * the states whose box is unchecked. Totals, report, order access and payment update work from the
 * rows it leaves in Temporal, so they see nothing of what it discarded.
 */
#include "Pedicpag.h"

#include "MDPedidos.h"
#include "TPVVirtual.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/ConsultaXML.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionRejillas.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/listados/TeclasConsulta.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/Genefilt.h>
#include <genew/servicios/FiltroValor.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QSet>

namespace qvn {

namespace {

const QString Titulo = QStringLiteral("Consulta de Pagos del TPV Virtual");
const QDate FechaHoras(1899, 12, 30);

QDate Fecha(const QString &Texto)
{
    return QDate::fromString(Texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Lines starting /C/ declare the columns of Temporal and those starting /I/ its indexes. The
// column names are repeated as text throughout the form, so a rename has to reach all those
// places. Id is the primary key and must be unique, which the counter in AplicarRango ensures;
// Clave2 sorts by order number and is selected once a query's rows are settled.
const QString TfPEDICPAG::EstructuraTemporal =
    QStringLiteral("Tabla Temporal 1\r\n/C/1/Id/ftInteger/0/*/\r\n/C/2/NumeroPedido/ftInteger/0/\r\n"
                   "/C/3/Fecha/ftDateTime/0/\r\n/C/4/Hora/ftDateTime/0/\r\n/C/5/Importe/ftFloat/0/\r\n"
                   "/C/6/Respuesta/ftString/4/\r\n/C/7/TextoRespuesta/ftString/255/\r\n"
                   "/C/8/PagoSeguro/ftString/2/\r\n/C/9/TipoOperacion/ftString/50/\r\n"
                   "/C/10/Estado/ftString/50/\r\n/C/11/ImportePedido/ftFloat/0/\r\n"
                   "/I/1/<Primary>/Id\r\n/I/2/Clave2/NumeroPedido;Id\r\n"
                   "/I/3/Clave3/Fecha;Hora;NumeroPedido");

// Ties handler names to methods, so a renamed method needs its string kept in step by hand. The
// table is a function-local static, built at the first call and shared by all forms of this class.
const TMetaClass &TfPEDICPAG::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPEDICPAG"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfPEDICPAG::FormCreate)
            .Method(QStringLiteral("pbAplicarClick"), &TfPEDICPAG::pbAplicarClick)
            .Method(QStringLiteral("pbTotalesClick"), &TfPEDICPAG::pbTotalesClick)
            .Method(QStringLiteral("pbAccederA_IntroduccionPedidoClick"),
                    &TfPEDICPAG::pbAccederA_IntroduccionPedidoClick)
            .Method(QStringLiteral("pbImprimirClick"), &TfPEDICPAG::pbImprimirClick)
            .Method(QStringLiteral("pbActualizar2_EstadoPedidosClick"), &TfPEDICPAG::pbActualizar2_EstadoPedidosClick)
            .Method(QStringLiteral("pbSalirClick"), &TfPEDICPAG::pbSalirClick)
            .Method(QStringLiteral("FiltrarRegistros1Click"), &TfPEDICPAG::FiltrarRegistros1Click)
            .Method(QStringLiteral("FiltrarRegistrosporValorIgualAClick"),
                    &TfPEDICPAG::FiltrarRegistrosporValorIgualAClick)
            .Method(QStringLiteral("CancelarFiltros1Click"), &TfPEDICPAG::CancelarFiltros1Click)
            .Method(QStringLiteral("RestaurarConfiguracinOriginalRejilla1Click"),
                    &TfPEDICPAG::RestaurarConfiguracinOriginalRejilla1Click)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfPEDICPAG::BuscarDatosDBEdit);
    return meta;
}

// Builds the whole window in code. The helper lambdas place their controls in PanelRango,
// PanelControl or PopupMenu1, so each of these has to be created before its helper is called. No
// data is read here; FormCreate does the set-up that needs the table.
TfPEDICPAG::TfPEDICPAG(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPEDICPAG"))
{
    SetCaption(Titulo);
    SetClientSize(792, 440);
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);

    PanelRango = Add<TPanel>(this, QStringLiteral("PanelRango"), TAlign::alTop, [](TPanel &p) { p.SetHeight(58); });
    const auto etiqueta = [this](const QString &Nombre, const QString &Texto, TBounds Limites) {
        Add<TLabel>(PanelRango, Nombre, Limites, [&](TLabel &l) { l.SetCaption(Texto); });
    };
    const auto edit = [this](const QString &Nombre, TBounds Limites) {
        return Add<TEdit>(PanelRango, Nombre, Limites);
    };
    const auto casilla = [this](const QString &Nombre, TBounds Limites) {
        return Add<TCheckBox>(PanelRango, Nombre, Limites, [&](TCheckBox &c) { c.SetCaption(Nombre); });
    };
    etiqueta(QStringLiteral("LabelDesdeFecha"), QStringLiteral("Desde Fecha"), {8, 8, 80, 16});
    EditDesdeFecha = edit(QStringLiteral("EditDesdeFecha"), {8, 26, 80, 21});
    etiqueta(QStringLiteral("LabelHastaFecha"), QStringLiteral("Hasta Fecha"), {96, 8, 80, 16});
    EditHastaFecha = edit(QStringLiteral("EditHastaFecha"), {96, 26, 80, 21});
    etiqueta(QStringLiteral("LabelDesdeRegistro"), QStringLiteral("Desde Nº Registro"), {188, 8, 120, 16});
    EditDesdeRegistro = edit(QStringLiteral("EditDesdeRegistro"), {188, 26, 110, 21});
    etiqueta(QStringLiteral("LabelHastaRegistro"), QStringLiteral("Hasta Nº Registro"), {316, 8, 120, 16});
    EditHastaRegistro = edit(QStringLiteral("EditHastaRegistro"), {316, 26, 110, 21});
    Finalizado = casilla(QStringLiteral("Finalizado"), {448, 8, 100, 17});
    Aprobada = casilla(QStringLiteral("Aprobada"), {448, 30, 100, 17});
    Solicitada = casilla(QStringLiteral("Solicitada"), {556, 8, 140, 17});
    OtrasSituaciones = casilla(QStringLiteral("OtrasSituaciones"), {556, 30, 140, 17});
    OtrasSituaciones->SetCaption(QStringLiteral("Otras Situaciones"));

    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom);
    PanelControl =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    // The set-up lambda captures by reference, which holds only while Add runs it before
    // returning; the click handler outlives this call and so takes Manejador by value.
    const auto boton = [this](const QString &Nombre, const QString &Texto, const QString &Ayuda, TBounds Limites,
                              void (TfPEDICPAG::*Manejador)(TComponent *)) {
        return Add<TButton>(PanelControl, Nombre, Limites, [&](TButton &b) {
            b.SetCaption(Texto);
            b.SetHint(Ayuda);
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    pbTotales = Add<TSpeedButton>(PanelControl, QStringLiteral("pbTotales"), {4, 4, 60, 25}, [this](TSpeedButton &b) {
        b.SetCaption(QStringLiteral("Totales"));
        b.SetHint(QStringLiteral("Activar/Desactivar Totales"));
        b.setCheckable(true);
        b.SetOnClick([this](TComponent *Sender) { pbTotalesClick(Sender); });
    });
    pbAplicar = boton(QStringLiteral("pbAplicar"), QStringLiteral("&Aplicar"),
                      QStringLiteral("Aplicar el rango seleccionado"), {68, 4, 75, 25}, &TfPEDICPAG::pbAplicarClick);
    pbAccederA_IntroduccionPedido = boton(QStringLiteral("pbAccederA_IntroduccionPedido"), QStringLiteral("&Pedido"),
                                          QStringLiteral("Acceso a la Introducción de Pedidos"), {147, 4, 75, 25},
                                          &TfPEDICPAG::pbAccederA_IntroduccionPedidoClick);
    pbImprimir = boton(QStringLiteral("pbImprimir"), QStringLiteral("&Imprimir"),
                       QStringLiteral("Listado Programable de la consulta actual"), {226, 4, 75, 25},
                       &TfPEDICPAG::pbImprimirClick);
    pbActualizar2_EstadoPedidos = boton(QStringLiteral("pbActualizar2_EstadoPedidos"), QStringLiteral("A&ctualizar"),
                                        QStringLiteral("Actualizar el estado de los pagos en los pedidos"),
                                        {305, 4, 75, 25}, &TfPEDICPAG::pbActualizar2_EstadoPedidosClick);
    pbSalir = boton(QStringLiteral("pbSalir"), QStringLiteral("&Salir"), QStringLiteral("&Salir"), {384, 4, 75, 25},
                    &TfPEDICPAG::pbSalirClick);
    // The total keeps to the panel's right edge whatever the form's width.
    EditTotalPagos = Add<TLabel>(PanelControl, QStringLiteral("EditTotalPagos"), TAlign::alRight, [](TLabel &l) {
        l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    });
    EditTotalPagos->SetWidth(184);
    EditTotalPagos->setMinimumWidth(184);

    DataSource1 = Add<TQVNDataSource>(QStringLiteral("DataSource1"));
    Temporal = Add<TQVNTable>(QStringLiteral("Temporal"));
    Temporal->SetDatabaseName(AliasDatabase);
    DataSource1->SetDataSet(Temporal);
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                     dgAlwaysShowSelection);
        g.SetReadOnly(true);
    });
    DBGrid1->SetDataSource(DataSource1);
    // Each line starts with a caption and the field it shows; N.Registro holds the order number.
    // The same text stands in RestaurarConfiguracinOriginalRejilla1Click and has to be changed
    // together with this one, or restoring the grid would bring back different columns.
    AgregarColumnasDBGrid(QStringLiteral("N.Registro,NumeroPedido,83\nEstado,Estado,131\nFecha,Fecha,82\n"
                                         "Hora,Hora,65\nImporte,Importe,73\nRespuesta,TextoRespuesta,486\n"
                                         "Pago Seguro,PagoSeguro,74\nTipo Operación,TipoOperacion,90"),
                          DBGrid1);
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
        });

    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    const auto item = [this](const QString &Nombre, const QString &Texto, const TNotifyEvent &Click) {
        return AgregarItemMenu(*this, *PopupMenu1, Nombre, Texto, Click);
    };
    FiltrarRegistros1 = item(QStringLiteral("FiltrarRegistros1"), QStringLiteral("&Filtrar Registros"),
                             [this](TComponent *Sender) { FiltrarRegistros1Click(Sender); });
    const TItemsFiltroValor porValor = AgregarItemsFiltroValor(
        *this, *PopupMenu1, [this](TComponent *Sender) { FiltrarRegistrosporValorIgualAClick(Sender); },
        {.Atajos = true});
    FiltrarRegistrosporValorIgualA1 = porValor.IgualA;
    FiltrarRegistrosporValorDesde1 = porValor.Desde;
    FiltrarRegistrosporValorHasta1 = porValor.Hasta;
    CancelarFiltros1 = item(QStringLiteral("CancelarFiltros1"), QStringLiteral("Cancelar Filtros"),
                            [this](TComponent *Sender) { CancelarFiltros1Click(Sender); });
    item(QStringLiteral("N1"), QStringLiteral("-"), {});
    RestaurarConfiguracinOriginalRejilla1 =
        item(QStringLiteral("RestaurarConfiguracinOriginalRejilla1"),
             QStringLiteral("&Restaurar Configuración Original Rejilla"),
             [this](TComponent *Sender) { RestaurarConfiguracinOriginalRejilla1Click(Sender); });
    DBGrid1->SetPopupMenu(PopupMenu1);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

// The constructor has already put in the default columns, so the user's saved arrangement is laid
// over them. The opening range is the whole current year, order numbers 0 to 999999999 and
// approved payments only. Nothing is asked of the service here.
void TfPEDICPAG::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // The user's own arrangement of the grid's columns, when there is one.
    AplicarConfiguracionGrid(Name(), DBGrid1);
    CreacionTablaOK(*Temporal, EstructuraTemporal, SesionAplicacion.CodigoUsuario);
    const int Anio = Clock::Today().year();
    EditDesdeFecha->SetText(QDate(Anio, 1, 1).toString(QStringLiteral("dd/MM/yyyy")));
    EditHastaFecha->SetText(QDate(Anio, 12, 31).toString(QStringLiteral("dd/MM/yyyy")));
    EditDesdeRegistro->SetText(QStringLiteral("0"));
    EditHastaRegistro->SetText(QStringLiteral("999999999"));
    Aprobada->SetChecked(true);
}

// The layout is stored under the form's name, the same key FormCreate loads it with, and caFree
// has the form destroyed on closing instead of just hidden.
void TfPEDICPAG::FormClose(TComponent *, TCloseAction &Action)
{
    Action = TCloseAction::caFree;
    GuardarConfiguracionGrid(Name(), DBGrid1);
}

void TfPEDICPAG::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    TeclaConsulta(*this, Key, Shift,
                  {.Aplicar = [this] { pbAplicarClick(this); }, .Rejilla = DBGrid1, .Menu = PopupMenu1});
}

void TfPEDICPAG::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

void TfPEDICPAG::FormActivate(TComponent *)
{
    update();
}

// The row, not the cell, decides whether the text is red. PagoDeLaFila reads the current record of
// Temporal, so the colour is right only while that record is the row being painted.
void TfPEDICPAG::DBGrid1DrawColumnCell(TComponent *, const QRect &Rect, int DataCol, TColumn *Column, unsigned State)
{
    TCanvas &Lienzo = DBGrid1->Canvas();
    // An operation of another amount than the order's to pay, in red: it pays nothing.
    const bool Distinto = PagoDeLaFila().ImporteDistinto();
    if (Distinto)
        Lienzo.Font().SetColor(ColorMejorado(QColor(0xFF, 0x00, 0x00)));
    // A time is drawn as hh:nn:ss, a zero time not at all.
    const TField *Campo = Column ? Column->Field() : nullptr;
    // Only a non-null date-time field with Hora in its name gets past this test; Fecha is a
    // date-time too and is kept out by its name. Other cells are drawn here just when the row is
    // red, since the font colour set above needs a drawing call to show.
    if (!Campo || Campo->DataType() != TFieldType::ftDateTime || !Campo->FieldName().contains(QLatin1String("Hora")) ||
        Campo->IsNull()) {
        if (Distinto)
            DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
        return;
    }
    const QTime Hora = Campo->Value().toDateTime().time();
    Lienzo.FillRect(Rect);
    if (Hora != QTime(0, 0))
        Lienzo.TextRect(Rect, Rect.left() + 2, Rect.top() + 2, Hora.toString(QStringLiteral("HH:mm:ss")));
}

// Rebuilds a payment from the current row so that ImporteDistinto and Aprobado can be asked about
// it. Date, time and descriptive texts are not filled in, and a caller needing them reads Temporal
// itself. An amount that cannot be converted counts as zero.
TPagoTPV TfPEDICPAG::PagoDeLaFila() const
{
    TPagoTPV Pago;
    Pago.NumeroPedido = Temporal->FieldByName(QStringLiteral("NumeroPedido"))->AsInteger();
    Pago.Respuesta = Temporal->FieldByName(QStringLiteral("Respuesta"))->AsString();
    Pago.Estado = Temporal->FieldByName(QStringLiteral("Estado"))->AsString();
    Pago.Importe = Decimal::FromVariant(Temporal->FieldByName(QStringLiteral("Importe"))->Value()).value_or(Decimal());
    Pago.ImportePedido =
        Decimal::FromVariant(Temporal->FieldByName(QStringLiteral("ImportePedido"))->Value()).value_or(Decimal());
    return Pago;
}

// The configuration and the typed range are tested before Temporal is emptied, so a missing
// setting or a mistyped field leaves the earlier rows in place. After the emptying there is no
// early return: a failed call also runs on to the end, which leaves an empty table with its index
// set and the status text cleared.
void TfPEDICPAG::AplicarRango()
{
    const QString Cfg = bd::Valor(QStringLiteral("SELECT CfgTPVVirtual FROM PARAPEDI")).toString().trimmed();
    if (Cfg.isEmpty()) {
        MensajeAviso(QStringLiteral("Debe tener rellenados los parámetros de configuración del TPV Virtual para "
                                    "realizar la consulta"));
        return;
    }
    if (!EsFechaValida(EditDesdeFecha->Text(), QStringLiteral("Desde Fecha")) ||
        !EsFechaValida(EditHastaFecha->Text(), QStringLiteral("Hasta Fecha")) ||
        !EsEnteroValido(EditDesdeRegistro->Text(), QStringLiteral("Desde Nº Registro")) ||
        !EsEnteroValido(EditHastaRegistro->Text(), QStringLiteral("Hasta Nº Registro")))
        return;
    const qint64 DesdeRegistro = EditDesdeRegistro->Text().trimmed().toLongLong();
    const qint64 HastaRegistro = EditHastaRegistro->Text().trimmed().toLongLong();

    StatusBar1->SetSimpleText(QStringLiteral("Inicializando..."));
    VaciarTabla(*Temporal);
    // Rows are loaded with no named index. With Clave2 still active from an earlier query, a row
    // could change place as its order number or Id is written.
    Temporal->SetIndexName({});

    const TConfiguracionTPV Configuracion = LeerConfiguracionTPV(Cfg);
    // The date range goes into Version, which is both signed and sent; the signature belongs to
    // this exact text, so the two calls below must get the same string. The order number range is
    // not part of it and is applied to the answer further down.
    const QString Version =
        VersionConsultaMasivaTPV(Configuracion, Fecha(EditDesdeFecha->Text()), Fecha(EditHastaFecha->Text()));
    QList<TOperacionTPV> Operaciones;
    try {
        const QString Firma = FirmaTPV(Configuracion, Version, PedidoConsultaMasivaTPV);
        if (Firma.isEmpty())
            throw Exception(QStringLiteral("La clave de firma (ClaveSHA256) de la configuración del TPV Virtual no es "
                                           "válida."));
        StatusBar1->SetSimpleText(QStringLiteral("Conectando con el servicio..."));
        const QString Respuesta = ConsultaOperacionesTPV(Configuracion, MensajeConsultaTPV(Version, Firma));
        // An answer with an error element is not read for operations. MDPedidos turns its code
        // into a text; without that module the bare code is shown.
        if (Respuesta.contains(QLatin1String("<ErrorMsg>"))) {
            const QString Codigo = GetValorAtributoXML(QString(), Respuesta,
                                                       QStringLiteral("Messages.Version.Message.ErrorMsg.Ds_ErrorCode"),
                                                       QStringLiteral("Texto"), {}, {}, 0);
            MensajeAviso(MDPedidos
                             ? MDPedidos->GetTextoErroresTPVVirtual(Codigo.trimmed(), QStringLiteral("IncluirCodigo"))
                             : Codigo);
        } else {
            Operaciones = OperacionesTPV(Respuesta);
        }
    } catch (const std::exception &E) {
        // Operaciones is still empty here, because filling it is the last step of the try block,
        // so the loop below has nothing to add and old rows cannot pass for the new range.
        StatusBar1->SetSimpleText({});
        MensajeAviso(QString::fromUtf8(E.what()));
    }

    StatusBar1->SetSimpleText(QStringLiteral("Procesando los datos de respuesta..."));
    const auto Texto = [](const QString &Codigo) {
        return MDPedidos ? MDPedidos->GetTextoErroresTPVVirtual(Codigo, {}) : QString();
    };
    int Id = 1;
    // Keeps one row per order, that of its newest operation. If order 1234 comes with 10:05 and
    // then 10:20 of the same day, the first is appended with Id 1 and the second overwrites that
    // row with Id 2. Had 10:20 come first, 10:05 would be skipped and Id 1 would stay. On equal
    // times the first to arrive is kept.
    for (const TOperacionTPV &Operacion : std::as_const(Operaciones)) {
        const TPagoTPV Pago = PagoTPV(Operacion, Texto, Clock::Now());
        if (Pago.NumeroPedido < DesdeRegistro || Pago.NumeroPedido > HastaRegistro)
            continue;
        const QDateTime Momento(Pago.Fecha, Pago.Hora);
        if (Temporal->Locate(QStringLiteral("NumeroPedido"), Pago.NumeroPedido)) {
            const QDateTime Guardado(Temporal->FieldByName(QStringLiteral("Fecha"))->Value().toDateTime().date(),
                                     Temporal->FieldByName(QStringLiteral("Hora"))->Value().toDateTime().time());
            if (Momento <= Guardado)
                continue;
            Temporal->Edit();
        } else {
            Temporal->Append();
        }
        const auto Asignar = [&](const char *Campo, const QVariant &Valor) {
            Temporal->FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
        };
        Asignar("Id", Id);
        Asignar("NumeroPedido", Pago.NumeroPedido);
        // The moment is split in two fields, the date at midnight and the time on the fixed day
        // FechaHoras; the comparison above and pbActualizar2_EstadoPedidosClick join them again. 5
        // March at 14:30 becomes 5 March 00:00 in Fecha and FechaHoras 14:30 in Hora.
        Asignar("Fecha", QDateTime(Pago.Fecha, QTime(0, 0)));
        Asignar("Hora", QDateTime(FechaHoras, Pago.Hora));
        Asignar("Importe", Pago.Importe.ToVariant());
        // The order's amount is looked up once and kept in the row, so painting a cell needs no
        // further lookup; without MDPedidos it is stored as zero.
        Asignar("ImportePedido",
                (MDPedidos ? MDPedidos->ImportePagoTPVVirtual(Pago.NumeroPedido) : Decimal()).ToVariant());
        Asignar("Respuesta", Pago.Respuesta);
        Asignar("TextoRespuesta", Pago.TextoRespuesta);
        Asignar("PagoSeguro", Pago.PagoSeguro);
        Asignar("TipoOperacion", Pago.TipoOperacion);
        Asignar("Estado", Pago.Estado);
        Temporal->Post();
        // Raised after an overwrite as well as an append, so no Id is used twice in one query,
        // though gaps may appear.
        ++Id;
    }

    StatusBar1->SetSimpleText(QStringLiteral("Filtrando registros..."));
    Temporal->Last();
    // Goes from the last row to the first, so a deletion shifts only rows already checked. Prior
    // on the first row sets Bof and ends the loop; IsEmpty covers the case where no row is left.
    // The boxes judge just the newest operation of each order, the older ones having been dropped
    // above.
    while (!Temporal->IsEmpty() && !Temporal->Bof()) {
        const QString Estado = Temporal->FieldByName(QStringLiteral("Estado"))->AsString();
        // Three states have a box of their own and any other text falls to OtrasSituaciones, so a
        // state unknown to this code is still governed by a box. With the opening settings an
        // EstadoAprobada row stays and a Solicitada one is deleted.
        const bool Quitar = Estado == u"Solicitada"    ? !Solicitada->Checked()
                            : Estado == u"Finalizado"  ? !Finalizado->Checked()
                            : Estado == EstadoAprobada ? !Aprobada->Checked()
                                                       : !OtrasSituaciones->Checked();
        if (Quitar) {
            Temporal->Delete();
            // At the end of the table, Last picks the new final row, which has not been checked
            // yet. Otherwise the cursor stands on the row that followed the deleted one, already
            // checked, and Prior steps to the next candidate.
            if (Temporal->Eof())
                Temporal->Last();
            else
                Temporal->Prior();
        } else {
            Temporal->Prior();
        }
    }
    Temporal->SetIndexName(TModuloDatos::IndexNameReal(Temporal, QStringLiteral("Clave2")));
    Temporal->First();
    StatusBar1->SetSimpleText({});
}

void TfPEDICPAG::pbAplicarClick(TComponent *)
{
    AplicarRango();
}

// With the button down the amounts are added up; with it up, Total keeps its initial value and the
// label shows that. The walk moves the cursor, so the controls are disabled to keep the grid from
// following, and the user ends on the first row. Contados lets an order number count once: two
// rows of 50 for order 1234 would add 50, not 100.
void TfPEDICPAG::pbTotalesClick(TComponent *)
{
    if (!Temporal->Active())
        return;
    Decimal Total;
    if (pbTotales->Down()) {
        TCursorGuard Reloj;
        Temporal->DisableControls();
        QSet<int> Contados;
        for (Temporal->First(); !Temporal->Eof(); Temporal->Next()) {
            const int Numero = Temporal->FieldByName(QStringLiteral("NumeroPedido"))->AsInteger();
            if (!Contados.contains(Numero)) {
                Contados.insert(Numero);
                Total +=
                    Decimal::FromVariant(Temporal->FieldByName(QStringLiteral("Importe"))->Value()).value_or(Decimal());
            }
        }
        Temporal->First();
        Temporal->EnableControls();
    }
    EditTotalPagos->SetCaption(DisplayFloat(SesionAplicacion.PlantillasNumericas[3], Total) + u' ');
}

// Returns without a message when there is no row to go by or the user has no right to the order
// program. The order form is reached by its registered name and its table by the component name
// Table1, so this code needs neither class. If the table or the order is not found, the form is
// closed again rather than left on another order.
void TfPEDICPAG::pbAccederA_IntroduccionPedidoClick(TComponent *)
{
    if (!Temporal->Active() || Temporal->IsEmpty() || !ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Introducción de Pedidos")))
        return;
    const TFormClass Clase = ClaseFormRegistrada(QStringLiteral("fPEDIPEDI"));
    if (!Clase) {
        MensajeAviso(QStringLiteral("La Introducción de Pedidos no está disponible."));
        return;
    }
    const int Numero = Temporal->FieldByName(QStringLiteral("NumeroPedido"))->AsInteger();
    TForm *Form = nullptr;
    LlamarPrograma(Clase, Form, QStringLiteral("fPEDIPEDI"));
    auto *Pedidos = Form ? dynamic_cast<TDataSet *>(Form->FindComponent(QStringLiteral("Table1"))) : nullptr;
    if (Form && (!Pedidos || !Pedidos->Locate(QStringLiteral("NumeroRegistro"), Numero)))
        CerrarForm(Form);
}

void TfPEDICPAG::pbImprimirClick(TComponent *)
{
    ListadoProgramableDataSet(DataSource1->DataSet(), QStringLiteral("C.Pagos"), Titulo);
}

void TfPEDICPAG::pbActualizar2_EstadoPedidosClick(TComponent *)
{
    if (!Temporal->Active() || Temporal->IsEmpty()) {
        MensajeAviso(QStringLiteral("No hay registros que actualizar."));
        return;
    }
    QString Respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea actualizar la situación de pago de los pedidos de la consulta?"),
                        QStringLiteral("NO"), Respuesta);
    if (Respuesta != u"SI")
        return;
    // A filter would hide rows from the loop below and their orders would be left out unnoticed,
    // so an active filter stops the update.
    if (Temporal->Filtered()) {
        MensajeAviso(QStringLiteral("Debe cancelar el filtro para actualizar la situación de pagos de los pedidos."));
        return;
    }
    // Approved payments are gathered first and handed over in one call, when the grid is live
    // again and the wait cursor has gone out of scope.
    QList<QPair<int, QDateTime>> Pagos;
    {
        TCursorGuard Reloj;
        Temporal->DisableControls();
        for (Temporal->First(); !Temporal->Eof(); Temporal->Next()) {
            const TPagoTPV Pago = PagoDeLaFila();
            if (Pago.Aprobado())
                Pagos.append({Pago.NumeroPedido,
                              QDateTime(Temporal->FieldByName(QStringLiteral("Fecha"))->Value().toDateTime().date(),
                                        Temporal->FieldByName(QStringLiteral("Hora"))->Value().toDateTime().time())});
        }
        Temporal->First();
        Temporal->EnableControls();
    }
    // Without MDPedidos the count is -1, and a negative count shows no message here; zero is still
    // reported.
    const int Marcados = MDPedidos ? MDPedidos->MarcarPedidosPagadosTPVVirtual(Pagos) : -1;
    if (Marcados >= 0)
        MensajeInformacion(QString::number(Marcados) + QStringLiteral(" pedidos actualizados."));
}

void TfPEDICPAG::pbSalirClick(TComponent *)
{
    Close();
}

void TfPEDICPAG::FiltrarRegistros1Click(TComponent *)
{
    // The filter dialog is created at start-up with the search dialogs.
    if (fGENEFILT)
        fGENEFILT->FiltrarRegistros(Temporal);
}

void TfPEDICPAG::FiltrarRegistrosporValorIgualAClick(TComponent *Sender)
{
    if (FiltrarRegistrosporValorClick(Sender, DBGrid1))
        AplicarRango();
}

// A standard exception raised while the filter is taken off is dropped, so that AplicarRango still
// runs. The rows are asked of the service again, not just uncovered in the table.
void TfPEDICPAG::CancelarFiltros1Click(TComponent *)
{
    try {
        Temporal->SetFilter({});
        Temporal->SetFiltered(false);
    } catch (const std::exception &) {
    }
    AplicarRango();
}

// The stored arrangement is deleted and the columns cleared before the defaults go in, or these
// would be added to the ones already there. FormClose later stores the layout again, as it stands
// then.
void TfPEDICPAG::RestaurarConfiguracinOriginalRejilla1Click(TComponent *)
{
    EliminarConfiguracionGrid(Name(), DBGrid1);
    DBGrid1->Columns().Clear();
    AgregarColumnasDBGrid(QStringLiteral("N.Registro,NumeroPedido,83\nEstado,Estado,131\nFecha,Fecha,82\n"
                                         "Hora,Hora,65\nImporte,Importe,73\nRespuesta,TextoRespuesta,486\n"
                                         "Pago Seguro,PagoSeguro,74\nTipo Operación,TipoOperacion,90"),
                          DBGrid1);
}

} // namespace qvn
