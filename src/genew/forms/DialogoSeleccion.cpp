#include "DialogoSeleccion.h"

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/shell/Temas.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

namespace qvn {

TDialogoSeleccion CrearDialogoSeleccion(TForm &Form, const QString &Caption, int Ancho, int Alto, int AltoDocumentos,
                                        const QString &AyudaDocumentos, const QString &AyudaLineas)
{
    Form.SetCaption(Caption);
    Form.SetClientSize(Ancho, Alto);
    Form.SetKeyPreview(true);
    Form.SetPosition(TPosition::poMainFormCenter);
    Form.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    TDialogoSeleccion d;
    d.PanelCliente =
        Form.Add<TPanel>(&Form, QStringLiteral("PanelCliente"), TAlign::alTop, [](TPanel &p) { p.SetHeight(30); });
    Form.Add<TLabel>(d.PanelCliente, QStringLiteral("LabelCliente"), TBounds{8, 8, 50, 16},
                     [](TLabel &l) { l.SetCaption(QStringLiteral("Cliente")); });
    d.EditCodigoCliente = Form.Add<TEdit>(d.PanelCliente, QStringLiteral("EditCodigoCliente"), TBounds{60, 4, 80, 21});
    // The name fills its panel up to 4 pixels from the right edge.
    d.EditNombreCliente = Form.Add<TEdit>(d.PanelCliente, QStringLiteral("EditNombreCliente"),
                                          TBounds{146, 4, Ancho - 150, 21}, [](TEdit &e) {
                                              e.SetReadOnly(true);
                                              e.setFocusPolicy(Qt::NoFocus);
                                              e.SetAnchors({akLeft, akTop, akRight});
                                          });

    d.PanelAceptar =
        Form.Add<TPanel>(&Form, QStringLiteral("PanelAceptar"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(34); });
    const auto boton = [&](const char *Nombre, const char *Texto, const char *Ayuda, TModalResult Resultado, int x) {
        return Form.Add<TButton>(d.PanelAceptar, QString::fromLatin1(Nombre), TBounds{x, 4, 80, 25}, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            b.SetHint(QString::fromUtf8(Ayuda));
            b.SetModalResult(Resultado);
            b.SetAnchors({akTop, akRight});
        });
    };
    d.pbConforme = boton("pbConforme", "&Conforme", "Incorpora los pedidos señalados al albarán", mrOk, Ancho - 172);
    d.pbCancelar = boton("pbCancelar", "&Cancelar", "Cancela el proceso", mrCancel, Ancho - 86);

    d.DBGrid1 = Form.Add<TQVNDBGrid>(&Form, QStringLiteral("DBGrid1"), TAlign::alTop, [&](TQVNDBGrid &g) {
        g.SetHeight(AltoDocumentos);
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                     dgAlwaysShowSelection);
        g.SetReadOnly(true);
        g.SetHint(AyudaDocumentos);
    });
    d.DBGrid2 = Form.Add<TQVNDBGrid>(&Form, QStringLiteral("DBGrid2"), TAlign::alClient, [&](TQVNDBGrid &g) {
        g.SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                     dgAlwaysShowSelection);
        g.SetHint(AyudaLineas);
    });
    return d;
}

void ColumnasSeleccion(TQVNDBGrid *Rejilla, const QList<std::tuple<const char *, const char *, int>> &Columnas)
{
    for (const auto &[campo, titulo, ancho] : Columnas) {
        TColumn *c = Rejilla->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(ancho);
    }
}

void DibujarMarcaSeleccion(TQVNDBGrid *Rejilla, const QRect &Rect, bool Marcada)
{
    TCanvas &lienzo = Rejilla->Canvas();
    lienzo.FillRect(Rect);
    if (Marcada && lienzo.Painter())
        DrawBitmapInCanvas(*lienzo.Painter(), TemaAplicacion().BMPSeleccionado, Rect, -1);
}

void CerrarTablasSeleccion(const QList<TQVNTable *> &Tablas)
{
    for (TQVNTable *tabla : Tablas) {
        try {
            tabla->SetMasterSource(nullptr);
            tabla->Close();
        } catch (const std::exception &) {
            // The table stays for the next dialog, which empties it.
        }
    }
}

} // namespace qvn
