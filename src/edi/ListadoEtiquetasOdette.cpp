/*
 * Fills the temporary table that the label layout prints, from the ODETTE rows in a range of label
 * codes. RellenarEtiquetasOdette drives the work: it reads the counter mode and sender's address
 * from PARAODET, decides the serial numbers of each row, and has one table row written per label
 * or per group of copies. Each table row starts as a copy of the ODETTE fields, and the printed
 * forms of options, dates, symbols and serial numbers are then written over it. The column names
 * and widths come from EstructuraEtiquetasOdette, so the table must be built from that text before
 * it is filled.
 */
#include "ListadoEtiquetasOdette.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Conversions.h>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <functional>
#include <initializer_list>
#include <utility>

namespace qvn {

QString EtiquetaOdetteDesde;
QString EtiquetaOdetteHasta;
QString FechaEnvioEtiquetasOdette;

namespace {

// These two texts are compared with TipoContadorEtiquetas exactly as stored. A different or
// missing mode prints the row's own serial number without a label range.
const QString ContadorEtiquetasOdette = QStringLiteral("Contador Etiquetas");
const QString CodigoEtiquetaOdette = QStringLiteral("Codigo Etiqueta");

// The serial number a label row prints and, with the mode "Codigo Etiqueta", the labels it stands for.
struct TSerieEtiquetaOdette
{
    // Variants, so that a value left out stays null and its column is written empty instead of 0.
    // Numero serves every mode; Desde and Hasta are set just in "Codigo Etiqueta".
    QVariant Numero, Desde, Hasta;
};

// A monochrome symbol of that size drawn in black on white, as PNG.
QByteArray SimboloOdette(QSize Tamano, const std::function<void(QPainter &)> &Dibujar)
{
    QImage imagen(Tamano, QImage::Format_Mono);
    // A new QImage holds undefined pixels. In the default colour table of Format_Mono, index 1 is
    // white, which gives the symbol its background.
    imagen.fill(1);
    QPainter pintor(&imagen);
    Dibujar(pintor);
    // The painter must finish before the image is saved, and before the image it draws on is
    // destroyed.
    pintor.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return png;
}

// The VSP symbol: a downward-pointing triangle inscribed in a circle.
const QByteArray &SimboloVSPOdette()
{
    // Drawn once at first use and then shared by all rows.
    static const QByteArray png = SimboloOdette({300, 300}, [](QPainter &Pintor) {
        Pintor.setPen(QPen(Qt::black, 12));
        // The circle has its centre at (150, 150) and a radius of 142. The corners lie on it: the
        // lower one at 150 + 142 = 292, the upper ones 71 above the centre and 123 to each side,
        // as 142 is about the root of 71² + 123². The 12-pixel pen adds 6 outside, reaching 298 of
        // 300.
        Pintor.drawEllipse(QRectF(8, 8, 284, 284));
        Pintor.drawPolygon(QPolygonF{QPointF(27, 79), QPointF(273, 79), QPointF(150, 292)});
    });
    return png;
}

// The AQP symbol: the bold letters AQP.
const QByteArray &SimboloAQPOdette()
{
    // A static inside the function is drawn at the first call, not at program start: QFont needs
    // the application object to exist by then.
    static const QByteArray png = SimboloOdette({80, 30}, [](QPainter &Pintor) {
        QFont letra;
        letra.setPixelSize(24);
        letra.setBold(true);
        Pintor.setFont(letra);
        Pintor.setPen(Qt::black);
        Pintor.drawText(QRect(0, 0, 80, 30), Qt::AlignCenter, QStringLiteral("AQP"));
    });
    return png;
}

// A text is cut to its column's width, as the label has room for no more.
void AsignarCampoEtiquetaOdette(TField &Campo, const QVariant &Valor)
{
    // Just text going into a ftString column with a declared width is cut: a NumeroBultos of 12
    // characters keeps its first 10. Memo columns also declare a number, but their texts pass
    // whole.
    if (Campo.DataType() == TFieldType::ftString && Campo.Size() > 0 && Valor.typeId() == QMetaType::QString)
        Campo.SetValue(Valor.toString().left(Campo.Size()));
    else
        Campo.SetValue(Valor);
}

void AsignarEtiquetaOdette(TDataSet &Tabla, const char *Campo, const QVariant &Valor)
{
    // The field is used without a null test, so Campo must be a column of the label table. Row
    // fields that may have no column go through FindField in EtiquetaListadaOdette instead.
    AsignarCampoEtiquetaOdette(*Tabla.FieldByName(QString::fromLatin1(Campo)), Valor);
}

// The texts of an option the label prints in place of the customer's choice; others stay.
QString TraducirOpcionOdette(const QString &Opcion, std::initializer_list<std::pair<const char *, const char *>> Tabla)
{
    // The match is exact, capitals and blanks included. An option outside the table, or an empty
    // one, comes back unchanged.
    for (const auto &[opcion, impreso] : Tabla)
        if (Opcion == QLatin1String(opcion))
            return QString::fromLatin1(impreso);
    return Opcion;
}

QString ParentesisOdette(const QString &Texto)
{
    return u'(' + Texto + u')';
}

// A delivery note's labels carry its customer, the customer's own label format and the order of the line.
void DocumentoAVIEXPOdette(TDataSet &Temporal, const QString &NumeroDocumento)
{
    const QString albaran = ObtenerToken(0, NumeroDocumento, QStringLiteral("/"));
    const QString linea = ObtenerToken(1, NumeroDocumento, QStringLiteral("/"));
    int numero = 0, numeroLinea = 0;
    if (TryStrToInt(albaran, numero))
        AsignarEtiquetaOdette(Temporal, "NumeroAlbaran", numero);
    if (TryStrToInt(linea, numeroLinea))
        AsignarEtiquetaOdette(Temporal, "LineaAlbaran", numeroLinea);
    const QVariantMap cliente =
        bd::Fila(QStringLiteral("SELECT C.Codigo, C.Instrucciones FROM ALBARAN A JOIN CLIENTE C "
                                "ON C.Codigo = A.CodigoCliente WHERE A.NumeroAlbaran = ?"),
                 {numero}, bd::SiHayTabla());
    if (!cliente.isEmpty()) {
        AsignarEtiquetaOdette(Temporal, "CodigoCliente", cliente.value(QStringLiteral("Codigo")));
        // The customer's format is taken from the parameter ImpresoEtiquetaODETTE inside the
        // Instrucciones text. It replaces a CodigoImpreso copied from the row, because this runs
        // after the copy.
        AsignarEtiquetaOdette(Temporal, "CodigoImpreso",
                              ValorParametro(QStringLiteral("ImpresoEtiquetaODETTE"),
                                             cliente.value(QStringLiteral("Instrucciones")).toString()));
    }
    const QVariant suPedido =
        bd::Valor(QStringLiteral("SELECT P.SuPedido FROM LALBARAN L JOIN PEDIDO P ON P.NumeroRegistro = "
                                 "L.NumeroRegistro WHERE L.NumeroAlbaran = ? AND L.Linea = ?"),
                  {numero, numeroLinea}, bd::SiHayTabla());
    // Without an order for that line, the SuPedido already in the label row stays.
    if (!suPedido.isNull())
        AsignarEtiquetaOdette(Temporal, "SuPedido", suPedido);
}

// The label date as its qualifier letter and yymmdd, with its day, month and year.
void FechaImpresaOdette(TDataSet &Temporal, const QString &FechaEnvio, const QVariantMap &Fila)
{
    QDate fecha;
    // The selection holds either a date as text, used for all labels, or the FechaEtiquetaOdette
    // choice, which takes each row's own Fecha. A text that is no date leaves the date invalid,
    // and no digits are printed.
    if (FechaEnvio != FechaEtiquetaOdette) {
        TDateTime valor;
        if (TryStrToDate(FechaEnvio.trimmed(), valor))
            fecha = valor.ToQDateTime().date();
    } else {
        fecha = Fila.value(QStringLiteral("Fecha")).toDateTime().date();
    }
    QString texto;
    if (fecha.isValid()) {
        texto = fecha.toString(QStringLiteral("yyMMdd"));
        AsignarEtiquetaOdette(Temporal, "Dia", fecha.toString(QStringLiteral("dd")));
        AsignarEtiquetaOdette(Temporal, "Mes", fecha.toString(QStringLiteral("MM")));
        AsignarEtiquetaOdette(Temporal, "Ano", fecha.toString(QStringLiteral("yy")));
    }
    const QString calificador =
        TraducirOpcionOdette(Fila.value(QStringLiteral("OpcFecha")).toString(),
                             {{"Fecha Envio", "D"}, {"Fecha Produccion", "P"}, {"F.Ult.Uso Producto", "U"}});
    // Just a single letter goes before the date: 5 March 2024 with "Fecha Envio" gives "D240305".
    // A longer option that the table doesn't know came back whole and is left out, while a row
    // already holding "D" still works.
    if (calificador.size() == 1)
        texto.prepend(calificador);
    // Written even when empty, because the copy loop may have put the row's date there in its
    // plain text form.
    AsignarEtiquetaOdette(Temporal, "Fecha", texto);
}

// One label row of an ODETTE row: its fields copied, then the decorations the layout prints.
void EtiquetaListadaOdette(TDataSet &Temporal, const QVariantMap &Fila, const TSerieEtiquetaOdette &Serie, int Copias,
                           const TSeleccionEtiquetasOdette &Seleccion, const QString &Remitente)
{
    Temporal.Append();
    // The copy must come first: the assignments after it replace raw options and numbers with
    // their printed form. Fields with no column here, such as OpcFecha and OpcReferencia, are
    // passed over and read straight from Fila where needed.
    for (auto campo = Fila.cbegin(); campo != Fila.cend(); ++campo) {
        TField *columna = Temporal.FindField(campo.key());
        if (!columna || campo.value().isNull())
            continue;
        try {
            // Passing text lets the width cut apply and leaves conversion to the column's own
            // type.
            AsignarCampoEtiquetaOdette(*columna, campo.value().toString());
        } catch (const std::exception &) {
            // A value its column cannot hold is left out, as the label prints without it.
        }
    }
    AsignarEtiquetaOdette(Temporal, "NumeroCopias", Copias);
    const QString referencia = Fila.value(QStringLiteral("OpcReferencia")).toString();
    const QString lote = Fila.value(QStringLiteral("OpcNumeroLote")).toString();
    if (referencia == u"Con Simbolo VSP")
        AsignarEtiquetaOdette(Temporal, "SimboloVSPReferencia", SimboloVSPOdette());
    // "Con Simbolos VSP y AQP" is read as far as the label table's column holds it.
    const bool ambos = lote.startsWith(QLatin1String("Con Simbolos"));
    // "Con Simbolo VSP" doesn't match the prefix "Con Simbolos", since it has a blank where the
    // prefix has its last letter. The single and the double choice therefore stay distinct.
    if (lote == u"Con Simbolo VSP" || ambos)
        AsignarEtiquetaOdette(Temporal, "SimboloVSPNumeroLote", SimboloVSPOdette());
    if (lote == u"Con Simbolo AQP" || ambos)
        AsignarEtiquetaOdette(Temporal, "SimboloAQPNumeroLote", SimboloAQPOdette());

    const QString documento = Fila.value(QStringLiteral("OpcNumeroDocumento")).toString();
    AsignarEtiquetaOdette(
        Temporal, "OpcNumeroDocumento",
        TraducirOpcionOdette(documento,
                             {{"Numero AVIEXP", "(N)"}, {"Numero Pedido", "(K)"}, {"Numero DELINS", "(16K)"}}));
    // Tested on the row's original option, since the column now holds "(N)".
    if (documento == u"Numero AVIEXP")
        DocumentoAVIEXPOdette(Temporal, Fila.value(QStringLiteral("NumeroDocumento")).toString());
    AsignarEtiquetaOdette(Temporal, "OpcPeso", ParentesisOdette(Fila.value(QStringLiteral("OpcPeso")).toString()));
    // Unlike OpcPeso, these get parentheses just when filled, so an empty option doesn't print as
    // "()".
    for (const char *opcional : {"OpcCantidad", "IdtReferenciaProveedor"}) {
        const QString valor = Fila.value(QString::fromLatin1(opcional)).toString();
        if (!valor.isEmpty())
            AsignarEtiquetaOdette(Temporal, opcional, ParentesisOdette(valor));
    }
    FechaImpresaOdette(Temporal, Seleccion.FechaEnvio, Fila);
    AsignarEtiquetaOdette(
        Temporal, "OpcNumeroSerie",
        TraducirOpcionOdette(
            Fila.value(QStringLiteral("OpcNumeroSerie")).toString(),
            {{"Etiq.Identificacion", "(S)"}, {"Etiq.Maestra Multiple", "(M)"}, {"Etiq.Maestra Carga Mixta", "(G)"}}));
    // Replaces the serial number copied from the row. In counter mode this is the reserved number,
    // which keeps the key CodigoEtiqueta;NumeroSerie different for each label of one row.
    AsignarEtiquetaOdette(Temporal, "NumeroSerie", Serie.Numero);
    AsignarEtiquetaOdette(Temporal, "DesdeEtiqueta", Serie.Desde);
    AsignarEtiquetaOdette(Temporal, "HastaEtiqueta", Serie.Hasta);
    AsignarEtiquetaOdette(Temporal, "DireccionRemitente", Remitente);
    Temporal.Post();
}

} // namespace

// The label table's layout as text: a numbered line per column with name, type and width, then the
// primary key. The names are repeated as literals in the assignments above, so renaming a column
// here means renaming it there too. The ftString widths decide where AsignarCampoEtiquetaOdette
// cuts.
const QString &EstructuraEtiquetasOdette()
{
    static const QString texto = QStringLiteral(
        "Tabla Temporal\r\n/C/1/CodigoEtiqueta/ftString/20/*/\r\n/C/2/NumeroSerie/ftInteger/0/*/\r\n"
        "/C/3/NumeroCopias/ftInteger/0/\r\n/C/4/CodigoImpreso/ftString/20/\r\n/C/5/Receptor/ftMemo/10/\r\n"
        "/C/6/MuellePuerta/ftMemo/10/\r\n/C/7/OpcNumeroDocumento/ftString/20/\r\n/C/8/NumeroDocumento/ftString/20/\r\n"
        "/C/9/DireccionProveedor/ftMemo/10/\r\n/C/10/OpcPeso/ftString/5/\r\n/C/11/PesoNeto/ftFloat/0/\r\n"
        "/C/12/PesoBruto/ftFloat/0/\r\n/C/13/NumeroBultos/ftString/10/\r\n/C/14/Referencia/ftString/20/\r\n"
        "/C/15/OpcCantidad/ftString/10/\r\n/C/16/Cantidad/ftFloat/0/\r\n/C/17/Descripcion/ftMemo/10/\r\n"
        "/C/18/IdtReferenciaProveedor/ftString/10/\r\n/C/19/ReferenciaProveedor/ftString/30/\r\n"
        "/C/20/CodigoProveedor/ftString/20/\r\n/C/21/Fecha/ftString/12/\r\n/C/22/ModalidadIngenieria/ftString/20/\r\n"
        "/C/23/OpcNumeroSerie/ftString/25/\r\n/C/24/OpcNumeroLote/ftString/20/\r\n/C/25/NumeroLote/ftString/20/\r\n"
        "/C/26/DireccionRemitente/ftString/100/\r\n/C/27/SimboloVSPReferencia/ftGraphic/0/\r\n"
        "/C/28/SimboloVSPNumeroLote/ftGraphic/0/\r\n/C/29/SimboloAQPNumeroLote/ftGraphic/0/\r\n"
        "/C/30/NumeroAlbaran/ftInteger/0/\r\n/C/31/LineaAlbaran/ftSmallint/0/\r\n/C/32/CodigoCliente/ftInteger/0/\r\n"
        "/C/33/DesdeEtiqueta/ftInteger/0/\r\n/C/34/HastaEtiqueta/ftInteger/0/\r\n/C/35/SuPedido/ftString/20/\r\n"
        "/C/36/Dia/ftString/2/\r\n/C/37/Mes/ftString/2/\r\n/C/38/Ano/ftString/2/\r\n"
        "/I/1/<Primary>/CodigoEtiqueta;NumeroSerie");
    return texto;
}

// Takes N consecutive serial numbers and returns the first, or nothing after telling the user why.
// With the counter at 100 and N = 5, it is raised to 105 and 100 is returned, so the caller owns
// 100 to 104. With no PARAODET row yet, the insert starts the counter at N and the first number is
// 0.
std::optional<qint64> ReservarContadorEtiquetasOdette(int N)
{
    try {
        TTransaccion transaccion;
        // Updating before reading matters: the update locks the row until the transaction ends, so
        // two workstations can't read the same value and print equal numbers.
        if (bd::Ejecutar(QStringLiteral("UPDATE PARAODET SET ContadorEtiquetas = ISNULL(ContadorEtiquetas, 0) + ?"),
                         {N}) == 0)
            bd::Ejecutar(QStringLiteral("INSERT INTO PARAODET (IdRegistro, ContadorEtiquetas) VALUES (1, ?)"), {N});
        const qint64 siguiente =
            bd::Valor(QStringLiteral("SELECT ContadorEtiquetas FROM PARAODET ORDER BY IdRegistro")).toLongLong();
        // The numbers are handed out just after a successful commit; otherwise the counter would
        // not cover them.
        if (transaccion.Finalizar())
            return siguiente - N;
        MensajeAviso(QStringLiteral("¡No ha sido actualizado el contador de etiquetas!"));
    } catch (const std::exception &e) {
        MensajeAviso(QStringLiteral("¡No ha sido actualizado el contador de etiquetas!. Motivo: ") +
                     QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

// Returns the number of table rows written, which is not the number of printed labels, as a row
// can stand for several copies. Fewer than one label per row writes nothing and leaves the counter
// alone.
int RellenarEtiquetasOdette(TDataSet &Temporal, const TSeleccionEtiquetasOdette &Seleccion)
{
    if (Seleccion.Etiquetas < 1)
        return 0;
    const QVariantMap parametros =
        bd::Fila(QStringLiteral("SELECT TipoContadorEtiquetas, DireccionRemitente FROM PARAODET ORDER BY IdRegistro"),
                 {}, bd::SiHayTabla());
    const QString modo = parametros.value(QStringLiteral("TipoContadorEtiquetas")).toString();
    const QString remitente = parametros.value(QStringLiteral("DireccionRemitente")).toString();
    int escritas = 0;
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT * FROM ODETTE WHERE CodigoEtiqueta >= ? AND CodigoEtiqueta <= ? ORDER BY "
                                  "CodigoEtiqueta"),
                   {Seleccion.Desde, Seleccion.Hasta}, bd::SiHayTabla())) {
        if (modo == ContadorEtiquetasOdette) {
            // Each ODETTE row reserves its own block, committed before its labels are written. An
            // error afterwards leaves a gap in the numbers, never a repeat.
            const std::optional<qint64> primera = ReservarContadorEtiquetasOdette(Seleccion.Etiquetas);
            // Stops at the first failed reservation; the labels already written stay in the table
            // and are counted.
            if (!primera)
                break;
            for (qint64 numero = *primera; numero < *primera + Seleccion.Etiquetas; ++numero, ++escritas)
                EtiquetaListadaOdette(Temporal, fila, {numero, {}, {}}, Seleccion.Copias, Seleccion, remitente);
            continue;
        }
        // The row's own serial number: its labels are copies of one label row, not rows of a repeated key.
        TSerieEtiquetaOdette serie;
        int numero = 0, bultos = 0;
        // A serial number that isn't numeric leaves all three values null, and the label is still
        // written.
        if (TryStrToInt(fila.value(QStringLiteral("NumeroSerie")).toString().trimmed(), numero)) {
            serie.Numero = numero;
            if (modo == CodigoEtiquetaOdette) {
                // The row's number stands for the group, and its packages take the ones after it:
                // serial 500 with 10 packages covers labels 501 to 510. Without a numeric package
                // count, the end of the range stays empty.
                serie.Desde = numero + 1;
                if (TryStrToInt(fila.value(QStringLiteral("NumeroBultos")).toString().trimmed(), bultos))
                    serie.Hasta = numero + bultos;
            }
        }
        // With 2 copies and 3 labels, one row is written with NumeroCopias 6. Three rows would
        // repeat the same CodigoEtiqueta and NumeroSerie, which the primary key doesn't allow.
        EtiquetaListadaOdette(Temporal, fila, serie, Seleccion.Copias * Seleccion.Etiquetas, Seleccion, remitente);
        ++escritas;
    }
    return escritas;
}

} // namespace qvn
