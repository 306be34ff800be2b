-- Per animation: texture replacements (Modifier, name[texture,replacement]) and animation
-- overrides (Override, name[animation]).
AnimationModifiers =
{
	{ Animation = "frontface_sit", Modifier = "hair[hair_front,hair_front_wet], hair[hair_back,hair_back_wet]" },
	{ Animation = "backface_wash", Modifier = "hair[hair_back,hair_back_foam]", Override = "idle[backface_wash_idle]" },
	{ Animation = "frontface_mask", Modifier = "face[face,face_mask]", Override = "blink[frontface_mask_blink]" },
}
