// The plain pick list behind BuscarDatoFiltrado until the record search
// dialogs exist: the rows of the table that meet the condition (all without
// one), its first two columns, in a modal list. General tables (EMPRESA) are
// read on the general database, the others on the active company's.
#include "ServiciosPrograma.h"

#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNDatabase.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/TForm.h>

namespace qvn {

namespace {

bool ListaSeleccion(const QString &Tabla, int, const QString &Filtro, QVariantList &Valores)
{
    if (!ModuloDatos)
        return false;
    TQVNDatabase *base =
        ModuloDatos->Conexion(EsTablaGeneral(Tabla) ? QStringLiteral("DatabaseGeneral") : QStringLiteral("Database"));
    if (!base)
        return false;
    std::unique_ptr<TForm> form(TForm::Create<TForm>(nullptr, QStringLiteral("fGENEBUSQ")));
    form->SetCaption(QStringLiteral("Búsqueda de ") + Tabla);
    form->SetClientSize(420, 320);
    form->SetPosition(TPosition::poMainFormCenter);
    auto *lista = form->Add<TListView>(form.get(), QStringLiteral("ListView1"), TBounds{8, 8, 404, 264});
    lista->SetColumns({QStringLiteral("Código"), QStringLiteral("Nombre")});
    form->Add<TButton>(form.get(), QStringLiteral("pbAceptar"), TBounds{256, 284, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Aceptar"));
        b.SetModalResult(mrOk);
        b.SetDefault(true);
    });
    form->Add<TButton>(form.get(), QStringLiteral("pbCancelar"), TBounds{337, 284, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
    });
    try {
        auto consulta = base->Conexion()->Prepare(QStringLiteral("SELECT * FROM ") + Tabla +
                                                  (Filtro.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Filtro) +
                                                  QStringLiteral(" ORDER BY 1"));
        consulta->Execute();
        while (consulta->Next())
            lista->AddItem({consulta->Value(0).toString(),
                            consulta->ColumnCount() > 1 ? consulta->Value(1).toString() : QString()});
    } catch (const sql::SqlError &) {
        return false;
    }
    if (lista->topLevelItemCount() > 0)
        lista->setCurrentItem(lista->topLevelItem(0));
    QObject::connect(lista, &QTreeWidget::itemDoubleClicked, form.get(), [f = form.get()] { f->SetModalResult(mrOk); });
    if (form->ShowModal() != mrOk || !lista->currentItem())
        return false;
    Valores = {lista->currentItem()->text(0)};
    return true;
}

} // namespace

std::function<bool(const QString &Tabla, int Indice, const QString &Filtro, QVariantList &Valores)> BuscarDatoFiltrado =
    ListaSeleccion;

} // namespace qvn
