/*
 * Builds the window parts that document listings share and prepares the print engine for a run.
 * The constructor creates the formats table, the buttons and the parameters panel; CargarFormatos
 * then fills the box with one kind's formats. When listing, a derived form can take the chosen
 * code from FormatoDefinido and hand it to MotorImpresion, which returns an engine with its tables
 * made.
 */
#include "ListadoAlmacen.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TFormListadoAlmacen::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TFormListadoAlmacen"), &TFormListado::StaticMetaClass());
    return meta;
}

TFormListadoAlmacen::TFormListadoAlmacen(TComponent *AOwner, const QString &Nombre, const QString &TipoDocumento)
    : TFormListado(AOwner, Nombre), tipoDocumento_(TipoDocumento)
{
    Impreso = Add<TQVNTable>(QStringLiteral("Impreso"), [](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(QStringLiteral("IMPRESO"));
    });
    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 260,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    pbListar->SetHint(QStringLiteral("Listar por impresora o visualizar en pantalla"));
    pbSalir->SetHint(QStringLiteral("Salir sin listar"));
    PanelParametros = Add<TPanel>(this, QStringLiteral("PanelParametros"), TAlign::alClient);
    EditFormatoImpreso = TCajaFormatoImpreso::Crear(*this, PanelParametros, {8, 12, 130, 17}, {140, 8, 290, 23});
    VisualizacionPrevia = Add<TCheckBox>(PanelParametros, QStringLiteral("VisualizacionPrevia"),
                                         TBounds{8, 96, 200, 17}, [](TCheckBox &c) {
                                             c.SetCaption(QStringLiteral("Visualización Previa"));
                                             c.SetChecked(true);
                                         });
}

void TFormListadoAlmacen::EtiquetaParametro(const char *Nombre, const char *Texto, TBounds Limites)
{
    Add<TLabel>(PanelParametros, QString::fromLatin1(Nombre), Limites,
                [Texto](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
}

TEdit *TFormListadoAlmacen::EditParametro(const char *Nombre, TBounds Limites, int Longitud, const QString &Texto)
{
    return Add<TEdit>(PanelParametros, QString::fromLatin1(Nombre), Limites, [&](TEdit &e) {
        e.SetMaxLength(Longitud);
        e.SetText(Texto);
    });
}

void TFormListadoAlmacen::ColocarVisualizacionPrevia(int Y)
{
    // Only the row changes: the left edge, width and height repeat those of the constructor, which
    // first puts the box at row 96.
    VisualizacionPrevia->SetBounds(8, Y, 200, 17);
}

// The box is loaded only after the whole range was read, so a table that does not open, or an
// error halfway, leaves the formats it held before.
void TFormListadoAlmacen::CargarFormatos()
{
    try {
        // SetRange bounds the leading field of the active index, so the index has to be chosen
        // before the range; under another one the document kind would be compared with a different
        // column.
        Impreso->SetIndexName(TModuloDatos::IndexNameReal(Impreso, QStringLiteral("Clave2")));
        if (!Impreso->Active() && !AperturaTablaOK(*Impreso))
            return;
        // Equal ends keep the rows of one kind. The range is set again on each call, so a form may
        // change the kind with SetTipoDocumento and load once more.
        Impreso->SetRange({tipoDocumento_}, {tipoDocumento_});
        QList<QVariantMap> formatos;
        for (Impreso->First(); !Impreso->Eof(); Impreso->Next())
            formatos.append(
                {{QStringLiteral("Codigo"), Impreso->FieldByName(QStringLiteral("Codigo"))->AsString()},
                 {QStringLiteral("Descripcion"), Impreso->FieldByName(QStringLiteral("Descripcion"))->AsString()}});
        EditFormatoImpreso->Cargar(formatos);
    } catch (const std::exception &) {
        // No format offered: listing says so.
    }
}

// Gives the warning itself, so a caller need only stop when the answer is empty.
QString TFormListadoAlmacen::FormatoDefinido() const
{
    const QString formato = EditFormatoImpreso->Elegido();
    if (formato.isEmpty())
        MensajeAviso(QStringLiteral("¡Debe definir el Formato del Impreso"));
    return formato;
}

std::unique_ptr<TfGENELIMP> TFormListadoAlmacen::MotorImpresion(const QString &Formato,
                                                                const QString &EstructuraCabecera,
                                                                const QString &EstructuraLineas)
{
    // These settings are stored outside the engine and before it exists: a later call replaces
    // them, and they stay set even when the tables cannot be made and the answer is null.
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = Formato;
    ImpresionDirectaImpreso = ImpresionDirectaListado;
    auto motor = std::make_unique<TfGENELIMP>(nullptr);
    // The lines table is tried only after the header table was made and when a structure was
    // given. On failure the engine is destroyed on return.
    if (!CreacionTablaOK(*motor->Temporal, EstructuraCabecera, SesionAplicacion.CodigoUsuario) ||
        (!EstructuraLineas.isEmpty() &&
         !CreacionTablaOK(*motor->LTemporal, EstructuraLineas, SesionAplicacion.CodigoUsuario)))
        return nullptr;
    motor->ImpresoraIncondicional = FImpresoraIncondicional;
    return motor;
}

} // namespace qvn
