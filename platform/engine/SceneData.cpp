/*
 * Turns JSON descriptions into live scene objects. BuildAll takes the list of root trees and calls
 * Build for each; Build creates the object and hands it to Fill, which applies properties, then
 * components, and calls Build again for the children. Bad entries are logged or passed over and
 * the rest of the tree is still built.
 */
#include "platform/engine/SceneData.h"

#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {

namespace {
// Leaves `out` untouched on failure. Size and element types are checked first because get<float>()
// throws on a value that is not a number.
bool ReadVector3(const SceneData::Json& v, Vector3& out) {
  if (!v.is_array() || v.size() != 3) return false;
  for (const auto& x : v) {
    if (!x.is_number()) return false;
  }
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  return true;
}
}  // namespace

Handle<SceneObject> SceneData::Build(const Json& tree, Transform* parent) {
  Handle<SceneObject> object;
  // Awake of the tree's components runs once the whole tree exists.
  Engine::Current().WithAwakeDeferred([&] {
    // A tree that is not an object still yields an object named "Object"; Fill then logs the error
    // and leaves it as it is.
    object = SceneObject::Create(tree.is_object() ? tree.value("name", std::string("Object")) : "Object");
    if (parent) object->transform().SetParent(parent, false);
    Fill(*object, tree);
  });
  return object;
}

// A key that is absent leaves the object's present value alone. A wrong type is ignored silently
// for active, name, layer, tag and static, but logged for position, rotation and scale.
void SceneData::Fill(SceneObject& object, const Json& tree) {
  EngineLog& log = Engine::Current().log();
  if (!tree.is_object()) {
    log.LogError("SceneData: an object tree must be a JSON object");
    return;
  }
  // Activity first, so that components of an inactive object are not woken while it is filled.
  if (auto it = tree.find("active"); it != tree.end() && it->is_boolean()) object.SetActive(it->get<bool>());
  if (auto it = tree.find("name"); it != tree.end() && it->is_string())
    object.SetName(it->get<std::string>());
  if (auto it = tree.find("layer"); it != tree.end() && it->is_number_integer())
    object.SetLayer(it->get<int>());
  if (auto it = tree.find("tag"); it != tree.end() && it->is_string()) object.SetTag(it->get<std::string>());
  if (auto it = tree.find("static"); it != tree.end() && it->is_boolean()) object.SetStatic(it->get<bool>());
  // Used only before the components are added, since one of them may replace the transform.
  Transform& t = object.transform();
  Vector3 v;
  if (auto it = tree.find("position"); it != tree.end()) {
    if (ReadVector3(*it, v))
      t.SetLocalPosition(v);
    else
      log.LogError("SceneData: '" + object.name() + "': position must be [x, y, z]");
  }
  if (auto it = tree.find("rotation"); it != tree.end()) {
    // The element count picks the form: [0, 90, 0] is read as Euler angles in degrees, [0, 0, 0,
    // 1] as a quaternion with w last.
    if (ReadVector3(*it, v)) {
      t.SetLocalEulerAngles(v);
    } else if (it->is_array() && it->size() == 4 && (*it)[0].is_number() && (*it)[1].is_number() &&
               (*it)[2].is_number() && (*it)[3].is_number()) {
      t.SetLocalRotation(Quaternion((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                                    (*it)[3].get<float>()));
    } else {
      log.LogError("SceneData: '" + object.name() + "': rotation must be [x, y, z] degrees or [x, y, z, w]");
    }
  }
  if (auto it = tree.find("scale"); it != tree.end()) {
    if (ReadVector3(*it, v))
      t.SetLocalScale(v);
    else
      log.LogError("SceneData: '" + object.name() + "': scale must be [x, y, z]");
  }
  ComponentRegistry& registry = ComponentRegistry::Global();
  if (auto it = tree.find("components"); it != tree.end() && it->is_array()) {
    for (const auto& entry : *it) {
      // An entry that is not an object, or has no type, gives an empty type name, which goes
      // through the same lookup and warning as an unknown one.
      const std::string type = entry.is_object() ? entry.value("type", std::string()) : std::string();
      Component* c = registry.AddComponent(object, type);
      if (!c) {
        log.LogWarning("SceneData: unknown component type '" + type + "' on '" + object.name() + "' skipped");
        continue;
      }
      if (auto f = entry.find("fields"); f != entry.end()) registry.SetFields(*c, *f);
      // Applied after the fields, so an "enabled" entry is set on a component that already has its
      // configured values.
      if (auto e = entry.find("enabled"); e != entry.end() && e->is_boolean()) c->SetEnabled(e->get<bool>());
    }
  }
  // Children come after this object's own components and are built depth first in array order,
  // each under the transform that is current at that moment.
  if (auto it = tree.find("children"); it != tree.end() && it->is_array()) {
    // The transform may have been replaced by a component above (a RectTransform): take the current one.
    for (const auto& child : *it)
      Build(child, &object.transform());
  }
}

// Accepts either a bare array of trees or an object holding one under "objects". Any other shape
// logs an error and builds nothing.
void SceneData::BuildAll(const Json& data) {
  const Json* list = &data;
  if (data.is_object()) {
    auto it = data.find("objects");
    if (it == data.end()) {
      Engine::Current().log().LogError("SceneData: scene data needs an \"objects\" array");
      return;
    }
    // Points into `data` and copies nothing, so both accepted shapes share the loop below.
    list = &*it;
  }
  if (!list->is_array()) {
    Engine::Current().log().LogError("SceneData: scene data needs an \"objects\" array");
    return;
  }
  for (const auto& tree : *list)
    Build(tree);
}

}  // namespace platform::engine
