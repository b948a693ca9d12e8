#pragma once

#include <QString>

namespace Tamrix::Test {

// The version every staged component carries.
QString StagedVersion();

// settings folder/deps/<id>/<StagedVersion>: where a staged component's files go.
QString StagedPackageDir(const QString& id);

// Records the component as installed with exactly the files now in its
// staged package folder ("ocr" and "matting" with files also get the ONNX
// Runtime library the setup installed, as their real packages do): the manifest cache lists them with their sizes and
// hashes, the lock file records the package, and the component manager reads
// both again. A folder without files takes the component out of both. False
// when something could not be written.
bool StageComponent(const QString& id);

// Copies source (or links it) into the staged package folder as name,
// replacing what is there, then StageComponent.
bool StageComponentFile(const QString& id, const QString& name, const QString& source, bool link = false);

// Links the PP-OCRv4 models and dictionary of the components cache
// (TAMRIX_COMPONENTS_DIR) in as the recognition component's files; false
// when a source is missing or a link could not be made.
bool StageOcrModels();

} // namespace Tamrix::Test
