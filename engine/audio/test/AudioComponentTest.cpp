/*
 * Checks that an audio source works as a component of a scene object and stops sounding when that
 * object goes. The source sits on a child of the camera that carries the listener, so destroying
 * the camera removes both.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/test/AudioTestKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

using namespace vestrel;
using namespace vestrel::audiotest;

TEST_F(AudioTest, SourcesLiveOnSceneObjectsAndFallSilentWithThem) {
    WriteWav("Audio/Tone", Synth::Tone(500, 3.0, 0.4, 44100, 1));
    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<AudioListener>();
    GameObject* channel = GameObject::Create("Home BGM", camera->transform());
    auto* source = channel->AddComponent<AudioSource>();
    EXPECT_EQ(source->gameObject(), channel);
    EXPECT_EQ(Scene::FindObjectsOfType<AudioListener>().size(), 1u);
    source->SetClip(AudioClip::Load("Audio/Tone"));
    source->Play();
    EXPECT_GT(Render(0.3).Rms(0.05, 0.3), 0.2);
    // The frame is ended before rendering, so that the destruction has taken effect when silence
    // is measured. The source pointer must not be used after this.
    GameObject::Destroy(camera);
    Scene::EndFrame();
    EXPECT_LT(Render(0.2).Rms(0.02, 0.2), 1e-4);
    Scene::Clear();
}
