#include "GanchosServicios.h"

#include "ArranqueMenu.h"
#include "BusquedaControl.h"
#include "MenuLateral.h"
#include "MenuVentanas.h"
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/servicios/ActividadAplicacion.h>
#include <genew/servicios/AspectoFormularios.h>
#include <genew/servicios/RutinasServicio.h>
#include <genew/servicios/ServiciosRejilla.h>

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/shell/Geneinic.h>
#include <platform/base/Exception.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>

#include <QHeaderView>
#include <QTableView>

namespace qvn {

namespace {

// Ctrl+L: a grid's titles and cells, or a memo, take the chosen font.
void FuenteControl(TComponent *Control)
{
    auto *grid = dynamic_cast<TDBGrid *>(Control);
    auto *memo = dynamic_cast<TMemo *>(Control);
    if (!grid && !memo)
        return;
    QWidget *widget = grid ? static_cast<QWidget *>(grid->View()) : memo;
    QFont fuente = widget->font();
    if (!DialogoFuente(fuente))
        return;
    widget->setFont(fuente);
    if (grid)
        grid->View()->horizontalHeader()->setFont(fuente);
}

// Ctrl+H: each column back to its field's title and width.
void ColumnasPorDefecto(TDBGrid *Grid)
{
    for (int i = 0; i < Grid->Columns().Count(); ++i) {
        TColumn *columna = Grid->Columns().Items(i);
        columna->SetWidth(0);
        columna->Title().SetCaption(columna->Field() ? columna->Field()->DisplayLabel() : columna->FieldName());
    }
}

// The current value, CR LF and the text (the text alone when there is no
// value), without one trailing CR LF and trimmed of blanks and controls.
QString AnadirTextoACampo(const QString &Texto, const QString &Actual)
{
    QString valor = Actual.isEmpty() ? Texto : Actual + QStringLiteral("\r\n") + Texto;
    if (valor.endsWith(QStringLiteral("\r\n")))
        valor.chop(2);
    qsizetype inicio = 0;
    qsizetype fin = valor.size();
    while (inicio < fin && (valor[inicio].isSpace() || valor[inicio].category() == QChar::Other_Control))
        ++inicio;
    while (fin > inicio && (valor[fin - 1].isSpace() || valor[fin - 1].category() == QChar::Other_Control))
        --fin;
    return valor.mid(inicio, fin - inicio);
}

void AsignarTextoCampo(TField *Campo, const QString &Valor)
{
    if (!Campo)
        return;
    TDataSet *datos = Campo->DataSet();
    if (datos && datos->State() != TDataSetState::dsEdit && datos->State() != TDataSetState::dsInsert)
        datos->Edit();
    Campo->SetAsString(Valor);
}

// Ctrl+T: a predefined text of TEXTO by its code. On a grid the code is what
// was typed last before the shortcut and the text is added to the selected
// field; in an edit or memo the code is the control's whole text, which the
// text replaces.
void TextoRapido(TComponent *Control)
{
    if (!ModuloDatos)
        return;
    try {
        if (auto *grid = dynamic_cast<TDBGrid *>(Control)) {
            const QString &buffer = EstadoTeclado.BufferFormKeyDown;
            const QString codigo = ObtenerTokenDesdeFinal(buffer.endsWith(u'|') ? 1 : 0, buffer, QStringLiteral("|"));
            TField *campo = grid->SelectedField();
            const QString texto = ModuloDatos->GetTextoFromTEXTO(codigo);
            if (campo && !texto.isEmpty())
                AsignarTextoCampo(campo, AnadirTextoACampo(texto, campo->AsString()));
            return;
        }
        const auto reemplazar = [](const QString &Codigo, const auto &Asignar) {
            const QString texto = ModuloDatos->GetTextoFromTEXTO(Codigo);
            if (!texto.isEmpty())
                Asignar(AnadirTextoACampo(texto, QString()));
        };
        if (auto *edit = dynamic_cast<TDBEdit *>(Control))
            reemplazar(edit->Text(), [edit](const QString &v) { AsignarTextoCampo(edit->Field(), v); });
        else if (auto *memo = dynamic_cast<TDBMemo *>(Control))
            reemplazar(memo->Text(), [memo](const QString &v) { AsignarTextoCampo(memo->Field(), v); });
        else if (auto *edit = dynamic_cast<TEdit *>(Control))
            reemplazar(edit->Text(), [edit](const QString &v) { edit->SetText(v); });
        else if (auto *memo = dynamic_cast<TMemo *>(Control))
            reemplazar(memo->Text(), [memo](const QString &v) { memo->SetText(v); });
    } catch (const std::exception &error) {
        MensajeError(QStringLiteral("¡No ha sido posible asignar el texto! Motivo: ") +
                     QString::fromUtf8(error.what()));
    }
}

// The allowed values ValidacionPickList checks: the pick lists of the grid's
// columns bound to its selected field, or a data combo box's items.
QList<TModuloDatos::TValoresPermitidos> ValoresPermitidos(TComponent *Sender, TField *Campo)
{
    QList<TModuloDatos::TValoresPermitidos> permitidos;
    if (auto *grid = dynamic_cast<TDBGrid *>(Sender)) {
        if (grid->SelectedField() != Campo)
            return permitidos;
        for (int i = 0; i < grid->Columns().Count(); ++i)
            if (TColumn *columna = grid->Columns().Items(i); columna->Field() == Campo)
                permitidos.append({true, columna->Title().Caption(), columna->PickList()});
    } else if (auto *combo = dynamic_cast<TDBComboBox *>(Sender)) {
        TModuloDatos::TValoresPermitidos items;
        for (int i = 0; i < combo->count(); ++i)
            items.Valores << combo->itemText(i);
        permitidos.append(items);
    }
    return permitidos;
}

} // namespace

void InstalarServiciosFormularios()
{
    QHash<QString, TGanchoFormulario> &ganchos = GanchosFormularios();
    ganchos[QStringLiteral("EliminarRegistrosAsociados")] = [](TForm *, TComponent *Sender) {
        auto *tabla = dynamic_cast<TQVNTable *>(Sender);
        if (tabla && (!ModuloDatos || !ModuloDatos->EliminarRegistrosAsociados(tabla)))
            Abort();
    };
    // Shift+F5: the selected column takes its value in the last row.
    ganchos[QStringLiteral("DuplicarValorCampo")] = [](TForm *, TComponent *Sender) {
        auto *grid = dynamic_cast<TDBGrid *>(Sender);
        auto *tabla = grid ? dynamic_cast<TQVNTable *>(grid->DataSet()) : nullptr;
        if (tabla && grid->SelectedField() && ModuloDatos)
            ModuloDatos->DuplicarValorCampo(tabla, grid->SelectedField()->FieldName(),
                                            ModuloDatos->PosicionUltima(tabla));
    };
    // Ctrl+Alt+C and Ctrl+Alt+V: the record clipboard of the grid's dataset.
    ganchos[QStringLiteral("CopiarRegistroAlBuffer")] = [](TForm *, TComponent *Sender) {
        if (auto *grid = dynamic_cast<TDBGrid *>(Sender); grid && ModuloDatos)
            ModuloDatos->CopiarRegistroAlBuffer(grid->DataSet());
    };
    ganchos[QStringLiteral("PegarRegistroDelBuffer")] = [](TForm *, TComponent *Sender) {
        if (auto *grid = dynamic_cast<TDBGrid *>(Sender); grid && ModuloDatos)
            ModuloDatos->PegarRegistroDelBuffer(grid->DataSet(), QStringLiteral("SinIndices"));
    };
    TModuloDatos::LectorValoresPermitidos() = &ValoresPermitidos;
    ganchos[QStringLiteral("EscalaFormulario")] = [](TForm *Form, TComponent *) { EscalaFormulario(Form); };
    ganchos[QStringLiteral("OnFormResize")] = [](TForm *Form, TComponent *) {
        if (Form->HasMethod(QStringLiteral("FormResize")))
            Form->InvokeMethod(QStringLiteral("FormResize"), Form->ActiveControl());
        if (Form->isMinimized())
            Form->update();
    };
    ganchos[QStringLiteral("RedimensionarDBGrid")] = [](TForm *, TComponent *Sender) {
        RedimensionarDBGrid(dynamic_cast<TDBGrid *>(Sender));
    };
    ganchos[QStringLiteral("ColumnasPorDefecto")] = [](TForm *, TComponent *Sender) {
        if (auto *grid = dynamic_cast<TDBGrid *>(Sender))
            ColumnasPorDefecto(grid);
    };
    ganchos[QStringLiteral("MultiseleccionDBGrid")] = [](TForm *, TComponent *Sender) {
        if (auto *grid = dynamic_cast<TDBGrid *>(Sender))
            grid->SetOptions(grid->Options() ^ dgMultiSelect);
    };
    ganchos[QStringLiteral("FuenteControl")] = [](TForm *, TComponent *Sender) { FuenteControl(Sender); };
    ganchos[QStringLiteral("OnDrawItemStandard")] = [](TForm *Form, TComponent *) { OnDrawItemStandard(Form); };
    ganchos[QStringLiteral("TextoRapido")] = [](TForm *, TComponent *Sender) { TextoRapido(Sender); };
    ganchos[QStringLiteral("OcultarCamposNoVisiblesUsuario")] = [](TForm *Form, TComponent *) {
        OcultarCamposNoVisiblesUsuario(Form);
    };
    ganchos[QStringLiteral("ConsultarIA")] = [](TForm *, TComponent *) { ConsultarIA({}, {}); };
    ganchos[QStringLiteral("OnDblClick")] = [](TForm *, TComponent *Sender) { OnDblClick(Sender); };
    ganchos[QStringLiteral("AccesoMensajeriaInterna")] = [](TForm *, TComponent *) { AccesoMensajeriaInterna({}); };
    ganchos[QStringLiteral("OnMouseMoveStandard")] = [](TForm *, TComponent *) {
        MomentoUltimaActividad = Clock::Now();
    };
    ganchos[QStringLiteral("CreacionMenuLateral")] = [](TForm *Form, TComponent *) { CreacionMenuLateral(Form); };
    ganchos[QStringLiteral("RebuildMainMenu")] = [](TForm *, TComponent *) { RebuildMainMenu(nullptr); };
    ganchos[QStringLiteral("pbBuscarOpcionMenu")] = [](TForm *, TComponent *Sender) { pbBuscarOpcionMenu(Sender); };
    ganchos[QStringLiteral("OnClickWindowMenu")] = [](TForm *, TComponent *Sender) { OnClickWindowMenu(Sender); };
    if (!Application().OnMessage())
        Application().SetOnMessage(&ApplicationOnMessage);
    Application().SetOnFormRelease([](TComponent *Sender) { RegistrarLiberacionForm(dynamic_cast<TForm *>(Sender)); });
    if (fGENEINIC && !fGENEINIC->FindComponent(QStringLiteral("TimerAplicacion")))
        CrearTimerAplicacion(fGENEINIC);
    OnPreguntarIA = [](const QString &NombreFichero, const QString &Origen, QString &Respuesta) {
        Respuesta = ConsultarIA(NombreFichero, Origen);
    };
}

} // namespace qvn
