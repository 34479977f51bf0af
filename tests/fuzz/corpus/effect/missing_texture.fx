sampler s = sampler_state { Texture = <None>; };
