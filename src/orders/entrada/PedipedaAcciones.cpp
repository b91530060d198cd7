// The line actions of order entry by article, in the grid's pop-up menu:
// the order date of the lines shown, the last accepted delivery note, the
// delivery-note details, the article's route, component and operation
// programs, and the manufacturing-order launch of a line.
#include "AccionesPedido.h"
#include "Pedipeda.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDPedidos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace ap = accionespedido;

namespace {

bool Editando(const TDataSet *Tabla)
{
    return Tabla->State() == TDataSetState::dsEdit || Tabla->State() == TDataSetState::dsInsert;
}

// The answer comes back in the reference parameter, and only the exact text "SI" counts as
// consent. Any other text is a refusal, including the empty string that stays if the dialog writes
// nothing.
bool Confirmado(const QString &Pregunta)
{
    QString respuesta;
    MensajeConfirmacion(Pregunta, QStringLiteral("NO"), respuesta);
    return respuesta == u"SI";
}

} // namespace

// Builds the pop-up menu from one local table, so the table's order is the order on screen. A row
// of null pointers stands for a separator. The launch item must stay the last row, because the
// code after the loop takes whichever item was created last as the launch item.
void TfPEDIPEDA::CrearMenuLineas()
{
    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    const struct
    {
        const char *nombre, *caption;
        // Member-function pointers let one loop wire every action to its handler, and the handler
        // runs on the form that built the menu.
        void (TfPEDIPEDA::*click)(TComponent *);
    } items[] = {
        {"MarcarUltimoEnvioAceptado1", "&Marcar Ultimo Albarán Enviado Aceptado",
         &TfPEDIPEDA::MarcarUltimoEnvioAceptado1Click},
        {"CambiarFechaPedido1", "&Cambiar Fecha Pedido", &TfPEDIPEDA::CambiarFechaPedido1Click},
        {nullptr, nullptr, nullptr},
        {"VerDetalledeCantidadEnviadadelArtculo1", "Ver Detalle de Cantidad Enviada del &Artículo/Cliente",
         &TfPEDIPEDA::VerDetalledeCantidadEnviadadelArtculo1Click},
        {"VerDetalledeCantidadEnviada1", "Ver &Detalle de Cantidad Enviada",
         &TfPEDIPEDA::VerDetalledeCantidadEnviada1Click},
        {nullptr, nullptr, nullptr},
        {"MaestrodeRutas1", "Maestro de &Rutas", &TfPEDIPEDA::MaestrodeRutas1Click},
        {"AccesoalaConsultadeDisponibilidad1", "Consulta de &Disponibilidad de Componentes",
         &TfPEDIPEDA::AccesoalaConsultadeDisponibilidad1Click},
        {"OperacionesenCursoporArtculo1", "&Operaciones en Curso por Artículo",
         &TfPEDIPEDA::OperacionesenCursoporArtculo1Click},
        {nullptr, nullptr, nullptr},
        {"LanzarunaOrdendeFabricacindelalneadepedido1", "&Lanzar una Orden de Fabricación de la línea de pedido",
         &TfPEDIPEDA::LanzarunaOrdendeFabricacindelalneadepedido1Click},
    };
    // Separators need component names too, so they are numbered as they are met: the three null
    // rows become NLineas1, NLineas2 and NLineas3.
    int separadores = 0;
    TMenuItem *ultimo = nullptr;
    for (const auto &i : items) {
        ultimo = Add<TMenuItem>(i.nombre ? QString::fromLatin1(i.nombre)
                                         : QStringLiteral("NLineas") + QString::number(++separadores));
        if (i.nombre) {
            // Captions hold accented letters and are decoded as UTF-8, while the component names
            // are plain ASCII, for which Latin-1 is enough.
            ultimo->SetCaption(QString::fromUtf8(i.caption));
            // The handler pointer is copied into the lambda because the loop variable and the
            // table are gone by the time the user clicks.
            ultimo->SetOnClick([this, click = i.click](TComponent *Sender) { (this->*click)(Sender); });
        } else
            ultimo->SetCaption(QStringLiteral("-"));
        PopupMenu1->Add(ultimo);
    }
    // After the loop this points to the last row's item. A row added below the launch entry would
    // be stored and disabled in its place.
    LanzarunaOrdendeFabricacindelalneadepedido1 = ultimo;
    LanzarunaOrdendeFabricacindelalneadepedido1->SetEnabled(false);
}

// Walks the lines shown in Table1 and writes the same date into each line and into the order
// header found by its NumeroRegistro. Lines of one order reach the same header more than once,
// which only rewrites the same date. The walk moves the grid's cursor and does not put it back.
void TfPEDIPEDA::CambiarFechaPedido1Click(TComponent *)
{
    if (!Confirmado(QStringLiteral("¿ Está seguro de querer cambiar la fecha de los pedidos ?")))
        return;
    // The variable serves both ways: it offers today's date as the initial text and then holds
    // what the user typed.
    QString respuesta = DateToStr(TDateTime::FromQDate(Clock::Today()));
    MensajePedirTexto(QStringLiteral("Introduzca la nueva fecha de pedido"), respuesta);
    TDateTime leida;
    const bool valida = TryStrToDate(respuesta.trimmed(), leida);
    // The time is set to midnight so that only the day is stored. With an unreadable date this
    // value is meaningless, but the loop aborts before using it.
    const QDateTime fecha(leida.ToQDateTime().date(), QTime(0, 0));
    // Each line with its order, or left as it was; the others go on.
    Table1->First();
    while (!Table1->Eof()) {
        try {
            // With an unreadable date each line ends here, before Edit, and drops into the outer
            // catch. The loop still runs to its end but changes neither lines nor headers.
            if (!valida)
                Abort();
            Table1->Edit();
            Table1->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(fecha);
            Table1->Post();
            // The header is looked up only after the line has been posted, so a line that fails to
            // post leaves its header untouched. If no header has that number, only the line is
            // changed.
            if (Pedido->FindKey({Table1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger()})) {
                try {
                    Pedido->Edit();
                    Pedido->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(fecha);
                    Pedido->Post();
                } catch (...) {
                    // Catching here keeps a header failure away from the outer handler, which
                    // deals with Table1, and lets the loop move on to the next line.
                    Pedido->Cancel();
                }
            }
        } catch (...) {
            Table1->Cancel();
        }
        Table1->Next();
    }
}

// Passes the delivery note number typed, with the article and customer in the edits, to the
// invoicing module. Blank text, a number that fails validation or an absent module ends the action
// with nothing marked.
void TfPEDIPEDA::MarcarUltimoEnvioAceptado1Click(TComponent *)
{
    QString numero;
    MensajePedirTexto(QStringLiteral("Introduzca el Ultimo Número de Albarán de Envío Aceptado: "), numero);
    if (numero.trimmed().isEmpty() || !EsEnteroValido(numero, QStringLiteral("Ultimo Albaran")) || !MDFacturacion)
        return;
    MDFacturacion->MarcarUltimoAlbaranEnvioAceptado(
        EditCodigoArticulo->text(), EditCodigoCliente->text().trimmed().toInt(), numero.trimmed().toInt());
    // Reloads the lines and the article's figures, so that the form reflects the new mark.
    AplicarRango();
}

// Lists the delivery-note lines of the typed article and customer that come after the last
// accepted note and are dated within the last 365 days. It works in two steps: the rows are
// flattened to text, then handed to the generic list hook with a textual definition of the
// columns.
void TfPEDIPEDA::VerDetalledeCantidadEnviadadelArtculo1Click(TComponent *)
{
    const auto &lista = TModuloDatos::Ganchos().MantenimientoLista;
    bool entero = false;
    const int cliente = EditCodigoCliente->text().trimmed().toInt(&entero);
    // A customer that is no number has no delivery notes to show.
    if (!entero || !MDFacturacion || !lista)
        return;
    // Declared outside the inner block because the rows outlive it. The cursor guard ends with
    // that block, so the cursor is restored before the list opens.
    QStringList filas;
    {
        const TCursorGuard reloj;
        const QString articulo = EditCodigoArticulo->text();
        int desde = MDFacturacion->UltimoAlbaranEnvioAceptado(articulo, cliente);
        // The query compares with >=, so one is added to leave out the accepted note itself: with
        // 120 accepted, the list starts at 121. Zero is kept as it is and sets no lower limit.
        if (desde != 0)
            ++desde;
        // The inner joins drop delivery lines that have no matching order line or order header.
        // The four parameters follow the order of the question marks: article, customer, first
        // note and earliest date.
        const QList<QVariantMap> lineas = bd::Filas(
            QStringLiteral("SELECT L.NumeroAlbaran, L.Linea, L.CodigoArticulo, A.Fecha, PE.SuPedido,  "
                           "LP.FechaEntrega, LP.Cantidad as CantidadPedido, L.NumeroLote, L.Precio, L.Cantidad,  "
                           "L.NumeroFactura, L.Version, L.UltimoEnvioAceptado, L.CodigoAlmacenSalida  FROM LALBARAN L "
                           "JOIN ALBARAN A ON L.NumeroAlbaran=A.NumeroAlbaran  JOIN LPEDIDO LP ON "
                           "LP.NumeroRegistro=L.NumeroRegistro AND  LP.Linea=L.LineaRegistro JOIN PEDIDO PE ON "
                           "PE.NumeroRegistro=L.NumeroRegistro  WHERE L.CodigoArticulo = ? AND  A.CodigoCliente = ? "
                           "AND  L.NumeroAlbaran >= ? AND  A.Fecha >= ? AND  L.NumeroRegistro > 0 ORDER BY A.Fecha, "
                           "L.NumeroAlbaran, L.Linea DESC"),
            {articulo, cliente, desde, QDateTime(Clock::Today().addDays(-365), QTime(0, 0))}, bd::SiHayTabla());
        for (const QVariantMap &l : lineas) {
            QStringList valores;
            // These thirteen names set the order of the values in a row and must stay in step with
            // DefinicionCampos below. Names alone would not match them up: CodigoAlmacenSalida is
            // shown as Almacen, and CantidadPedido as CantidadPedida.
            for (const char *campo :
                 {"NumeroAlbaran", "Linea", "Fecha", "CodigoAlmacenSalida", "Cantidad", "NumeroLote", "Precio",
                  "SuPedido", "CantidadPedido", "FechaEntrega", "NumeroFactura", "Version", "UltimoEnvioAceptado"})
                valores << l.value(QString::fromLatin1(campo)).toString();
            filas << valores.join(u'|');
        }
    }
    const QString crlf = QStringLiteral("\r\n");
    // The definition is a set of Name=value lines ended by CRLF. NumeroCampos has to equal the
    // number of entries in DefinicionCampos, so adding a column means changing both, as well as
    // the value list above. With no rows the list still opens, with empty data.
    lista(QStringLiteral("Titulo=Detalle de Albaranes del Artículo/Cliente: ") + EditCodigoArticulo->text() + u'/' +
              EditCodigoCliente->text() + crlf + QStringLiteral("Formato=0,0,630,0;") + crlf +
              QStringLiteral("NumeroCampos=13") + crlf +
              QStringLiteral("DefinicionCampos=NumeroAlbaran,ftInteger,0,,,53;Linea,ftSmallint,0,,,33;Fecha,"
                             "ftDateTime,0,,,73;Almacen,ftString,2,,,17;Cantidad,ftFloat,0,,,47;NumeroLote,ftString,"
                             "20,,,77;Precio,ftFloat,0,,,47;SuPedido,ftString,30,,,77;CantidadPedida,ftFloat,0,,,47;"
                             "FechaEntrega,ftDateTime,0,,,53;NumeroFactura,ftInteger,0,,,51;Version,ftString,6,,,40;"
                             "UltimoEnvioAceptado,ftInteger,0,,,40") +
              crlf + QStringLiteral("Modo=Consulta,Sin Seleccion") + crlf +
              QStringLiteral("CamposTotalizadores=Cantidad") + crlf,
          filas.join(crlf));
}

void TfPEDIPEDA::VerDetalledeCantidadEnviada1Click(TComponent *)
{
    // The emptiness test comes first because the order and line numbers are read from the current
    // row.
    if (MDPedidos && !Table1->IsEmpty())
        MDPedidos->VerDetalleCantidadEnviada(Table1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger(),
                                             Table1->FieldByName(QStringLiteral("Linea"))->AsInteger());
}

// Opens the routes program and moves its table to the typed article. The positioning is optional:
// if the form did not open, has no Table1 or that table is closed, nothing more is done.
void TfPEDIPEDA::MaestrodeRutas1Click(TComponent *)
{
    TForm *rutas = AbrirProgramaAutorizado(QStringLiteral("Maestro de Rutas"), QStringLiteral("fPRODRUTA"));
    if (auto *tabla = rutas ? dynamic_cast<TQVNTable *>(rutas->FindComponent(QStringLiteral("Table1"))) : nullptr;
        tabla && tabla->Active())
        tabla->Locate(QStringLiteral("CodigoArticulo"), EditCodigoArticulo->text());
}

namespace {

// Fills an edit of another program's form by component name. If the form has no edit of that name,
// the cast gives null and the text is dropped silently. Form itself must not be null, so callers
// check it first.
void PonerTexto(TForm *Form, const char *Nombre, const QString &Texto)
{
    if (auto *edit = dynamic_cast<TEdit *>(Form->FindComponent(QString::fromLatin1(Nombre))))
        edit->SetText(Texto);
}

} // namespace

void TfPEDIPEDA::AccesoalaConsultadeDisponibilidad1Click(TComponent *)
{
    // The route is worked out from the article and version of the current line, not from the edit.
    // Without the warehouse module or without lines it stays empty, and the query still opens.
    const QString ruta =
        MDAlmacen && !Table1->IsEmpty()
            ? MDAlmacen->VersionARuta(Table1->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(),
                                      Table1->FieldByName(QStringLiteral("Version"))->AsString(), {})
            : QString();
    TForm *consulta = AbrirProgramaAutorizado(QStringLiteral("Consulta de Disponibilidad de Componentes"),
                                              QStringLiteral("fPRODCDIS"));
    if (!consulta)
        return;
    PonerTexto(consulta, "EditCodigoArticulo", EditCodigoArticulo->text());
    PonerTexto(consulta, "EditCodigoRuta", ruta);
    PonerTexto(consulta, "EditCantidad", CantidadPendienteEnviar.Normalized().ToString());
    // The handler is run by name, so this unit needs no header of the other form. It must come
    // after the edits are filled, since it is meant to work on those values.
    EjecutarMetodo(consulta, QStringLiteral("pbAplicarClick"), consulta);
}

void TfPEDIPEDA::OperacionesenCursoporArtculo1Click(TComponent *)
{
    TForm *operaciones =
        AbrirProgramaAutorizado(QStringLiteral("Operaciones en Curso por Artículo"), QStringLiteral("fPRODOFAR"));
    if (!operaciones)
        return;
    PonerTexto(operaciones, "EditCodigoArticulo", EditCodigoArticulo->text());
    EjecutarMetodo(operaciones, QStringLiteral("pbAplicarClick"), operaciones);
}

QString TfPEDIPEDA::DescripcionLanzamiento(const QString &SuPedido, const QString &SuLinea)
{
    const QString larga = QStringLiteral("Su Pedido/Línea Número ") + SuPedido + u'/' + SuLinea;
    if (larga.size() <= 40)
        return larga;
    return (SuPedido + u'/' + SuLinea).left(40);
}

void TfPEDIPEDA::LanzarunaOrdendeFabricacindelalneadepedido1Click(TComponent *)
{
    LanzarOrdenFabricacion(QStringLiteral("Interactiva"));
}

// Runs the checks in order, each of which can end the launch, then gathers the current line's data
// and hands it to the launch hook. The mode argument is unnamed and has no effect here.
void TfPEDIPEDA::LanzarOrdenFabricacion(const QString &)
{
    // The launch reads its values from the current row, so a half-typed line is turned away before
    // any of them is used.
    if (Editando(Table1)) {
        MensajeAviso(QStringLiteral("¡Debe cancelar o confirmar la edición previamente!"));
        return;
    }
    if (Table1->IsEmpty())
        return;
    // Looks the field up on each call, so it always reads the row the cursor is on at that moment.
    const auto linea = [this](const char *Campo) { return Table1->FieldByName(QString::fromLatin1(Campo)); };
    if (linea("Estado")->AsString().trimmed() == u"Previsto") {
        MensajeAviso(QStringLiteral("¡No puede lanzar una Orden de Fabricación de una previsión!"));
        return;
    }
    // Receives the manufacturing order number already on the line, and a false result ends the
    // launch without a further message from here.
    if (!ap::ContinuarConOrdenExistente(linea("NumeroOrden")->AsInteger()))
        return;
    if (const QString rechazo =
            ap::RechazoLanzamientoOrden(linea("Estado")->AsString(), linea("CodigoArticulo")->AsString());
        !rechazo.isEmpty()) {
        MensajeAviso(QStringLiteral("¡La línea del pedido debe contener un artículo!"));
        return;
    }
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Realmente desea lanzar una Orden de Fabricación?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta == u"NO")
        return;
    ap::TLanzamientoOrden datos;
    datos.Descripcion = DescripcionLanzamiento(linea("SuPedido")->AsString(), linea("SuLineaPedido")->AsString());
    datos.NumeroPedido = linea("NumeroRegistro")->AsString() + u'/' + linea("Linea")->AsString();
    datos.CodigoArticulo = linea("CodigoArticulo")->AsString();
    datos.CodigoCliente = linea("CodigoCliente")->AsInteger();
    // Read as a decimal rather than a floating-point number, so the quantity is passed on without
    // binary rounding.
    datos.Cantidad = linea("Cantidad")->AsBCD();
    datos.FechaEntrega = linea("FechaEntrega")->AsDateTime();
    datos.Version = linea("Version")->AsString();
    // The launch program is reached through a hook that may be unset. In that case the user gets a
    // notice and the data gathered is discarded.
    if (ap::GanchoLanzamientoOrden())
        ap::GanchoLanzamientoOrden()(datos);
    else
        MensajeInformacion(
            QStringLiteral("¡El programa Lanzamiento de Ordenes de Fabricación no está disponible en esta versión!"));
}

} // namespace qvn
