#include "RegistroDialogos.h"

#include "DialogosGenericos.h"
#include "Genebopc.h"
#include "Genedeta.h"
#include "VisoresRegistro.h"

#include <genew/data/Funciones.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/menu/MenuLateral.h>
#include <genew/menu/SeleccionOpciones.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DataSet.h>

#include <genew/menu/ArranqueMenu.h>

namespace qvn {

void RegistrarDialogosListas()
{
    GanchosArranque().VisualizarDetalle = [](const QString &Titulo, const QString &Texto) {
        VisualizarDetalle(Texto, Titulo);
    };
    // The generic dialogs and the record viewers behind the hooks below.
    SeleccionOpciones = [](const QString &Parametros, const QStringList &Opciones) {
        return TDialogosGenericos::SeleccionOpciones(Parametros, TextoDeLineas(Opciones));
    };
    TModuloDatos::Ganchos().SeleccionOpciones = SeleccionOpciones;
    DialogosMenuLateral().IntercambiarListas = &IntercambiarListas;
    DialogosMenuLateral().BuscarYSeleccionarOpcion = &BuscarYSeleccionarOpcion;
    TModuloDatos::Ganchos().SeleccionDesdeHasta = &TDialogosGenericos::SeleccionDesdeHasta;
    TModuloDatos::Ganchos().MantenimientoRegistro = &TDialogosGenericos::MantenimientoRegistro;
    TModuloDatos::Ganchos().MantenimientoLista = &TDialogosGenericos::MantenimientoLista;
    TModuloDatos::Ganchos().VisorCampos = &TDialogosGenericos::VisorCampos;
    TModuloDatos::Ganchos().EditorRegistroINI = &TDialogosGenericos::EditorRegistroINI;
    QHash<QString, TGanchoFormulario> &ganchos = GanchosFormularios();
    ganchos[QStringLiteral("Calculadora")] = [](TForm *, TComponent *Sender) {
        TDialogosGenericos::CalculadoraCampo(Sender);
    };
    const std::pair<const char *, void (*)(TDataSet *)> visores[] = {
        {"VisualizarCamposRegistro", &VisualizarCamposRegistro},
        {"VisualizarCamposUsuarioRegistro", &VisualizarCamposUsuarioRegistro},
        {"VisualizarHistorialRegistroAccesos", &VisualizarHistorialRegistroAccesos},
        {"VisualizarResponsabilidadDocumental", &VisualizarResponsabilidadDocumental},
    };
    for (const auto &entrada : visores)
        ganchos[QString::fromUtf8(entrada.first)] = [visor = entrada.second](TForm *, TComponent *Sender) {
            visor(dynamic_cast<TDataSet *>(Sender));
        };
}

} // namespace qvn
