/*
 * Shows an article's stock figures and a grid of its operations in progress, and lets two kinds of
 * cell be corrected by double click. Applying an article validates it and loads the result into
 * Operaciones, which stays in memory as the source of the grid. The four degree buttons redraw
 * from that copy without reading the database again. A correction goes from the double-clicked
 * cell back to the database, and the operations are then reloaded so that the grid shows what was
 * stored.
 */
#include "Prodofar.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <platform/base/MetaClass.h>
#include <platform/ui/Grids.h>
#include <platform/ui/StdCtrls.h>
#include <production/MDProduccion.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

// Binds the two handler names to their methods; the strings must follow any renaming of the
// methods.
const TMetaClass &TfPRODOFAR::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPRODOFAR"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("pbAplicarClick"), &TfPRODOFAR::pbAplicarClick)
                                       .Method(QStringLiteral("DBGrid1DblClick"), &TfPRODOFAR::DBGrid1DblClick);
    return meta;
}

TfPRODOFAR::TfPRODOFAR(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPRODOFAR"))
{
    SetCaption(QStringLiteral("Consulta de Operaciones en Curso por Artículo"));
    SetFormStyle(TFormStyle::fsMDIChild);
    SetClientSize(760, 460);
    SetKeyPreview(true);
    auto *cabecera =
        Add<TPanel>(this, QStringLiteral("PanelCabecera"), TAlign::alTop, [](TPanel &p) { p.SetHeight(64); });
    const auto etiqueta = [&](const char *Nombre, const char *Texto, TBounds Limites) {
        Add<TLabel>(cabecera, QString::fromLatin1(Nombre), Limites,
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    // Builds the read-only, right-aligned boxes for the stock figures, which differ just in name
    // and horizontal position.
    const auto cifra = [&](const char *Nombre, int x) {
        return Add<TEdit>(cabecera, QString::fromLatin1(Nombre), TBounds{x, 34, 100, 23}, [](TEdit &e) {
            e.SetReadOnly(true);
            e.setAlignment(Qt::AlignRight);
        });
    };
    etiqueta("LabelCodigoArticulo", "Artículo", {8, 10, 60, 17});
    EditCodigoArticulo = Add<TEdit>(cabecera, QStringLiteral("EditCodigoArticulo"), TBounds{72, 6, 150, 23},
                                    [](TEdit &e) { e.SetMaxLength(30); });
    EditDescripcionArticulo = Add<TEdit>(cabecera, QStringLiteral("EditDescripcionArticulo"), TBounds{226, 6, 340, 23},
                                         [](TEdit &e) { e.SetReadOnly(true); });
    etiqueta("LabelDisponible", "Disponible", {4, 38, 66, 17});
    EditDisponible = cifra("EditDisponible", 72);
    etiqueta("LabelCantidadPendienteEnviar", "Pte.Enviar", {184, 38, 70, 17});
    EditCantidadPendienteEnviar = cifra("EditCantidadPendienteEnviar", 256);
    etiqueta("LabelPendienteFabricacion", "Pte.Fabricar", {364, 38, 80, 17});
    EditPendienteFabricacion = cifra("EditPendienteFabricacion", 446);
    pbAplicar = Add<TButton>(cabecera, QStringLiteral("pbAplicar"), TBounds{580, 6, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Aplicar"));
        b.SetHint(QStringLiteral("Aplicar el rango seleccionado"));
        b.SetOnClick([this](TComponent *Sender) { pbAplicarClick(Sender); });
    });
    pbSalir = Add<TButton>(cabecera, QStringLiteral("pbSalir"), TBounds{670, 6, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Salir"));
        b.SetOnClick([this](TComponent *) { Close(); });
    });
    const char *grados[] = {"Cero", "Uno", "Dos", "Tres"};
    // Addresses of the member pointers, in order of degree, so that the loop can create and assign
    // the four buttons. The index g is at once the degree, the caption and the position.
    TSpeedButton **botones[] = {&pbVerGradoAvanceCero, &pbVerGradoAvanceUno, &pbVerGradoAvanceDos,
                                &pbVerGradoAvanceTres};
    for (int g = 0; g < 4; ++g)
        *botones[g] =
            Add<TSpeedButton>(cabecera, QStringLiteral("pbVerGradoAvance") + QLatin1String(grados[g]),
                              TBounds{580 + g * 42, 34, 38, 23}, [this, g](TSpeedButton &b) {
                                  b.SetCaption(QString::number(g));
                                  b.SetHint(QStringLiteral("Ver/No Ver Operaciones en Grado Avance = %1").arg(g));
                                  // Every degree starts visible; a button that is up hides its
                                  // degree.
                                  b.SetDown(true);
                                  // Redraws from the data already loaded, so toggling is possible
                                  // before an article is applied and simply shows an empty grid.
                                  b.SetOnClick([this](TComponent *) { MostrarOperaciones(); });
                              });
    // Starts with the heading row and the description column. The remaining columns depend on the
    // operations loaded and are set in MostrarOperaciones.
    DBGrid1 = Add<TStringGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [this](TStringGrid &g) {
        g.SetColCount(2);
        g.SetRowCount(1);
        g.SetFixedRows(1);
        g.SetCells(0, 0, QStringLiteral("Descripción"));
        g.SetColWidths(0, 260);
        g.SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClick(Sender); });
    });
}

// Returns false for an article that is not in ARTICULO, and then the caller loads nothing. When
// found, it also refreshes the description and the three figures.
bool TfPRODOFAR::ValidarArticulo()
{
    const QString articulo = EditCodigoArticulo->Text().trimmed();
    const QVariant descripcion =
        bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {articulo});
    if (!descripcion.isValid()) {
        // Emptied so that the figures of the previous article do not stand beside a code that does
        // not exist.
        for (TEdit *e :
             {EditDescripcionArticulo, EditDisponible, EditCantidadPendienteEnviar, EditPendienteFabricacion})
            e->SetText(QString());
        MensajeAviso(QStringLiteral("¡El Artículo no existe!"));
        return false;
    }
    EditDescripcionArticulo->SetText(descripcion.toString());
    if (MDAlmacen) {
        EditDisponible->SetText(TextoImporte(MDAlmacen->Disponible(articulo, {}), 2));
        EditCantidadPendienteEnviar->SetText(TextoImporte(MDAlmacen->CantidadPteEnviar(articulo), 2));
        EditPendienteFabricacion->SetText(TextoImporte(MDAlmacen->PendienteFabricacion(articulo), 2));
    }
    return true;
}

void TfPRODOFAR::pbAplicarClick(TComponent *)
{
    // On failure the focus returns to the code, ready to be typed again.
    if (ValidarArticulo())
        CargarOperaciones();
    else
        EditCodigoArticulo->SetFocus();
}

void TfPRODOFAR::CargarOperaciones()
{
    // Replaces the whole result, so references into the earlier Operaciones are no longer valid
    // after this call.
    Operaciones = CargarOperacionesEnCurso(EditCodigoArticulo->Text().trimmed());
    MostrarOperaciones();
}

// Row 0 holds the titles and column 0 the descriptions, so line f and operation c of the data are
// drawn at row f + 1 and column c + 1. Each line must bring a value and a degree for every title,
// as both are indexed by title without a check.
void TfPRODOFAR::MostrarOperaciones()
{
    const TSpeedButton *botones[] = {pbVerGradoAvanceCero, pbVerGradoAvanceUno, pbVerGradoAvanceDos,
                                     pbVerGradoAvanceTres};
    // A degree that is not a number or lies outside 0 to 3 has no button, so its cells are never
    // hidden. The range test also protects the array access.
    const auto oculto = [&botones](const QString &Grado) {
        bool esGrado = false;
        const int g = Grado.toInt(&esGrado);
        return esGrado && g >= 0 && g < 4 && !botones[g]->Down();
    };
    const int columnas = int(Operaciones.Titulos.size());
    DBGrid1->SetColCount(columnas + 1);
    DBGrid1->SetRowCount(int(Operaciones.Lineas.size()) + 1);
    for (int c = 0; c < columnas; ++c)
        DBGrid1->SetCells(c + 1, 0, Operaciones.Titulos[c]);
    for (int f = 0; f < Operaciones.Lineas.size(); ++f) {
        const TLineaOperacionesEnCurso &l = Operaciones.Lineas[f];
        DBGrid1->SetCells(0, f + 1, l.Descripcion);
        // Zero values are left blank, just like those of a hidden degree. This affects the text
        // alone; the value stays in Operaciones.
        for (int c = 0; c < columnas; ++c)
            DBGrid1->SetCells(c + 1, f + 1,
                              l.Valores[c].IsZero() || oculto(l.Grados[c]) ? QString() : TextoImporte(l.Valores[c], 2));
    }
}

void TfPRODOFAR::DBGrid1DblClick(TComponent *)
{
    // Undoes the offset of the headings: a double click on the title row or the description column
    // gives -1 and is dropped by the next test.
    const int fila = DBGrid1->Row() - 1, columna = DBGrid1->Col() - 1;
    if (fila < 0 || fila >= Operaciones.Lineas.size() || columna < 0 || columna >= Operaciones.Titulos.size())
        return;
    // A copy, because the reload at the end replaces Operaciones while the line's key is still
    // needed to find the row again.
    const TLineaOperacionesEnCurso linea = Operaciones.Lineas[fila];
    // The line's description decides what can be corrected: "Inventario" changes the quantity of
    // one operation, "Cantidad Real" that of the whole order. Other lines return silently, before
    // the access right is looked at.
    const bool inventario = linea.Descripcion.contains(QStringLiteral("Inventario"));
    if (!inventario && !linea.Descripcion.contains(QStringLiteral("Cantidad Real")))
        return;
    // A read-only right to the query looks and changes nothing.
    if (TipoAccesoForm(this) == u"Solo Lectura") {
        MensajeAviso(QStringLiteral("¡No tiene derecho a modificar los datos de este programa!"));
        return;
    }
    // Taken from the loaded data and not from the cell, whose text is formatted with two decimals
    // and may be blank.
    const Decimal valor = linea.Valores[columna];
    if (inventario) {
        // The current quantity is offered as the starting text of the question.
        QString respuesta = valor.Normalized().ToString();
        MensajePedirTexto(QStringLiteral("Introduzca la Cantidad"), respuesta);
        // The sequence is what stands before the first hyphen of the column title: "10 - Corte"
        // gives "10 " and, once trimmed, 10.
        const int secuencia = Operaciones.Titulos[columna].section(u'-', 0, 0).trimmed().toInt();
        // Receives the earlier value and the degree along with the typed text. On a refusal the
        // method leaves without reloading, so the grid stays as it was.
        if (!CorregirInventarioOperacion(linea.NumeroOrden, secuencia, valor, respuesta, linea.Grados[columna])) {
            MensajeAviso(QStringLiteral("¡El valor de Cantidad es incorrecto! Repita por favor."));
            return;
        }
    } else {
        // The answer starts empty and anything but "SI" leaves the order unchanged.
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("Desea actualizar la cantidad prevista de la orden con el dato: ") +
                                valor.Normalized().ToString(),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != u"SI" || !MDProduccion)
            return;
        // Every operation keeps its proportion of the order's quantity.
        MDProduccion->ModificarCantidadLanzada(linea.NumeroOrden, valor);
    }
    // Both corrections end here, since one change can alter more cells than the one clicked.
    CargarOperaciones();
    // The reload may have moved, added or removed lines, so the row is found by its key and not by
    // its old position. If the key is gone, no cell is selected here.
    for (int f = 0; f < Operaciones.Lineas.size(); ++f)
        if (Operaciones.Lineas[f].Clave == linea.Clave)
            DBGrid1->SelectCell(columna + 1, f + 1);
}

} // namespace qvn
